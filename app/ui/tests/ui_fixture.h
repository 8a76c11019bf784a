#pragma once
// The UI tests' fixture: a store on the manual scheduler with its fake engine
// and recording presenters (the store's own test fixture), the animation
// driver on the same virtual clock, and the light look again after each test.

#include <QCoreApplication>
#include <QString>
#include <QWidget>

#include "app/core/store/tests/store_fixture.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::testing {

struct UiFixture : korvix_app::store::testing::StoreFixture {
    UiFixture() { motion::AnimationDriver::install(scheduler, scheduler); }
    ~UiFixture() override {
        motion::AnimationDriver::uninstall();
        motion::AnimationDriver::setFinishImmediately(false);
        theme::SystemLookCenter::instance().apply({});
    }

    // Lets `d` of virtual time pass, then delivers Qt's posted events
    // (layouts, repaints) and runs what is due.
    void settle(korvix_app::runtime::Duration d = {}) {
        scheduler.advanceBy(d);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        scheduler.runUntilIdle();
    }

    // The widget with this object name: `root` itself or a descendant.
    template <class T = QWidget>
    static T* find(QWidget& root, const QString& objectName) {
        if (root.objectName() == objectName) return qobject_cast<T*>(&root);
        return root.findChild<T*>(objectName);
    }
};

}  // namespace korvix_ui::testing
