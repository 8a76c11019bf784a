#pragma once
// A store on the manual scheduler (with the fake engine) for the settings
// window's views: what they ask of the system is recorded, virtual time and
// Qt's events move on together.

#include <QApplication>
#include <QKeyEvent>

#include "app/core/catalog/input_source_shortcuts.h"
#include "app/ui/panes/settings_services.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::panes::testing {

using namespace korvix_app::store::testing;

struct SettingsFixture : korvix_ui::testing::UiFixture {
    int beeps = 0;
    std::vector<std::string> announced;
    bool voiceOver = false;
    // How many input sources macOS has on; two or more make the input-source shortcuts count.
    int inputSources = 1;

    struct InputSources final : korvix_app::catalog::SystemShortcutReading {
        const int* count;
        explicit InputSources(const int* c) : count(c) {}
        std::optional<korvix_app::catalog::SymbolicHotKey> symbolicHotKey(int) const override { return std::nullopt; }
        std::optional<int> enabledInputSourceCount() const override { return *count; }
    };

    korvix_app::store::AppEnvironment environment() override {
        auto e = UiFixture::environment();
        e.systemShortcuts = std::make_shared<InputSources>(&inputSources);
        return e;
    }

    SettingsServices services() {
        SettingsServices s;
        s.beep = [this] { ++beeps; };
        s.announce = [this](const std::string& message) { announced.push_back(message); };
        s.voiceOverRunning = [this] { return voiceOver; };
        return s;
    }

    // Virtual time on, with Qt's own events (posted deletions included) handled on the way.
    void settle(korvix_app::runtime::Duration duration = {}) {
        QApplication::processEvents();
        scheduler.runUntilIdle();
        if (duration > korvix_app::runtime::Duration::zero()) scheduler.advanceBy(duration);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.runUntilIdle();
        QApplication::processEvents();
    }

    // A key press as the desktop delivers it (mac key code and flags).
    static void press(QWidget* target, int qtKey, std::uint16_t macCode, std::uint64_t flags) {
        QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier, 0, macCode, quint32(flags));
        QApplication::sendEvent(target, &event);
    }
};

}  // namespace korvix_ui::panes::testing
