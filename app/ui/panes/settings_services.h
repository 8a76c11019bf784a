#pragma once
// What the settings window's views need of the system beyond the store: the
// alert sound, spoken announcements, whether VoiceOver runs, the updater,
// the panel in which the user chooses applications, the screens, and the
// keys while a chord is recorded. The
// program fills them from its ports; tests record them. An empty function
// does nothing (or answers no, or nothing chosen, or no screens).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ports/screens_port.h"

namespace korvix_ui::updates {
class UpdateService;
}

namespace korvix_ui::panes {

struct SettingsServices {
    std::function<void()> beep;
    // Spoken at high priority (VoiceOver reads it wherever the focus is).
    std::function<void(const std::string& message)> announce;
    std::function<bool()> voiceOverRunning;
    // The update service; none in a build without one.
    updates::UpdateService* updater = nullptr;
    // Lets the user choose applications in /Applications (several when
    // `multiple`): their bundle identifiers in the order chosen, none when
    // they cancelled.
    std::function<std::vector<std::string>(bool multiple)> chooseApplications;
    // The screens now, the one with the menu bar first (NSScreen.screens).
    std::function<std::vector<korvix_app::ports::Screen>()> screens;
    // Every key for the chord field that records: Korvix's hot keys and the
    // engine's bindings stand aside until the last holder lets go of what it returns.
    std::function<std::shared_ptr<void>()> holdKeys;

    bool voiceOver() const { return voiceOverRunning && voiceOverRunning(); }
    std::vector<std::string> applications(bool multiple) const {
        return chooseApplications ? chooseApplications(multiple) : std::vector<std::string>{};
    }
    std::vector<korvix_app::ports::Screen> currentScreens() const {
        return screens ? screens() : std::vector<korvix_app::ports::Screen>{};
    }
};

}  // namespace korvix_ui::panes
