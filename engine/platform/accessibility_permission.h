#pragma once
// Helping the user grant the Accessibility permission: the system prompt, the
// privacy pane, the setup-instructions alert and the reset of a stale entry.

#include <string>
#include <string_view>

#include "engine/platform/macos/ports.h"

namespace korvix_engine::platform {

// The bundle identifier the engine runs under (it ships inside the menu-bar
// application's bundle); named to tccutil when the permission is reset.
inline constexpr std::string_view kEngineBundleId = "com.korvix.mac";

enum class AlertAnswer : std::uint8_t { Continue, Reset, NotNow };

// Asks the system to show its permission prompt; the answer is not used.
void prompt_accessibility_trust(macos::AccessibilityPort& ax);

// "Accessibility", or "Device Control and Data Access" from macOS 27 on.
std::string accessibility_pane_name(macos::WorkspacePort& workspace);

// Starts "/usr/bin/open" on the Accessibility privacy pane, without waiting.
void open_accessibility_settings(macos::Ports& ports);

// The modal setup-instructions alert (main thread only) and its answer.
void show_accessibility_instructions(macos::Ports& ports);
void answer_accessibility_alert(macos::Ports& ports, AlertAnswer answer);

// The alert's informative text for the pane and the program name.
std::string accessibility_instructions_text(std::string_view pane, std::string_view program);

}  // namespace korvix_engine::platform
