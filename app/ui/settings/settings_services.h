#pragma once
// What the settings window's views need of the system beyond the store: the
// alert sound, spoken announcements, whether VoiceOver runs, the updater and
// the panel in which the user chooses applications. The program fills them
// from its ports; tests record them. An empty function does nothing (or
// answers no, or nothing chosen).

#include <functional>
#include <string>
#include <vector>

namespace korvix_ui::updates {
class UpdateService;
}

namespace korvix_ui::settings {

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

    bool voiceOver() const { return voiceOverRunning && voiceOverRunning(); }
    std::vector<std::string> applications(bool multiple) const {
        return chooseApplications ? chooseApplications(multiple) : std::vector<std::string>{};
    }
};

}  // namespace korvix_ui::settings
