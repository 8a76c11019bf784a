/*
 * Walks the focus through a sample strip with a chain of one-shot timer steps. Activation,
 * showing, hiding, look changes and clicks lead to refreshPlayback(), which compares the
 * conditions with the last ones and only on a change cancels the pending step and perhaps starts a
 * new run. autoplay_ holds the focused column; showFocus() builds a new model from it and hands
 * that to the stage.
 */
#include "app/ui/onboarding/strip_demo.h"

#include <QEvent>

#include "app/core/strip/strip_model.h"
#include "app/ui/design/strip_stage.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/motion/motion.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::onboarding {

namespace {
namespace core = korvix_app;
using core::onboarding::StripDemoAutoplay;
using core::strip::StripModel;
}  // namespace

StripDemo::StripDemo(Options options, QWidget* parent) : QWidget(parent), options_(options) {
    setAccessibleName({});
    design::StripStage::Options stage;
    stage.iconSize = options_.iconSize;
    stage.showsNames = options_.showsNames;
    stage.branded = options_.branded;
    // In the sample strip a window's id is its column.
    stage.onSelect = [this](std::int64_t window) {
        // Recorded first: gate() reads touched from autoplay_, and refreshPlayback() acts on it.
        autoplay_.select(window);
        showFocus();
        refreshPlayback();
    };
    stage_ = new design::StripStage(StripModel::sample(options_.vertical, autoplay_.focused), stage, this);
    connect(&theme::SystemLookCenter::instance(), &theme::SystemLookCenter::changed, this,
            [this] { refreshPlayback(); });
}

void StripDemo::setVertical(bool vertical) {
    if (vertical == options_.vertical) return;
    options_.vertical = vertical;
    showFocus();
}

void StripDemo::showFocus() { stage_->setModel(StripModel::sample(options_.vertical, autoplay_.focused)); }

void StripDemo::resizeEvent(QResizeEvent*) { stage_->setGeometry(rect()); }

StripDemo::Gate StripDemo::gate() const {
    const QWidget* top = window();
    return {autoplay_.touched, motion::motionReduced(this), isVisible() && top && top->isActiveWindow()};
}

void StripDemo::refreshPlayback() {
    const Gate now = gate();
    // Without this, a repeated activation event would cancel the pending step and begin the count
    // of moves again. gate_ starts empty, so the first call always goes on.
    if (gate_ == now) return;  // the same run goes on (or stays stopped)
    gate_ = now;
    step_.cancel();
    if (autoplay_.plays(options_.autoplays, now.reduced, now.key)) scheduleMove(0);
}

void StripDemo::scheduleMove(int made) {
    step_.schedule(motion::AnimationDriver::executor(), StripDemoAutoplay::interval, [this, made] {
        autoplay_.advance();
        showFocus();
        // made counts from 0: with ten moves a run, the step with made 9 is the last and schedules
        // none.
        if (made + 1 < StripDemoAutoplay::movesPerRun) scheduleMove(made + 1);
    });
}

// Children hear of their window's activation through these two.
bool StripDemo::event(QEvent* event) {
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate ||
        event->type() == QEvent::ActivationChange)
        refreshPlayback();
    return result;
}

void StripDemo::showEvent(QShowEvent*) { refreshPlayback(); }
void StripDemo::hideEvent(QHideEvent*) { refreshPlayback(); }

}  // namespace korvix_ui::onboarding
