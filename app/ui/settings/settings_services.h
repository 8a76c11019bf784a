#pragma once
// What the settings window's views need of the system beyond the store: the
// alert sound, spoken announcements and whether VoiceOver runs. The program
// fills them from its ports; tests record them. An empty function does
// nothing (or answers no).

#include <functional>
#include <string>

namespace korvix_ui::settings {

struct SettingsServices {
    std::function<void()> beep;
    // Spoken at high priority (VoiceOver reads it wherever the focus is).
    std::function<void(const std::string& message)> announce;
    std::function<bool()> voiceOverRunning;

    bool voiceOver() const { return voiceOverRunning && voiceOverRunning(); }
};

}  // namespace korvix_ui::settings
