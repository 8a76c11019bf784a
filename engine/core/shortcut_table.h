#pragma once
// The built-in shortcut actions: their default chords and the command words
// each one performs. `command_for_shortcut` alone decides which action names
// exist.

#include <optional>
#include <string_view>

#include "engine/core/shortcut.h"

namespace korvix_engine::core {

// The 55 built-in actions with their default chords, as a new map.
ShortcutMap default_shortcuts();

// The command text ("window focus west") of an action, compared exactly;
// nothing for any other text. Allocates nothing.
std::optional<std::string_view> command_for_shortcut(std::string_view action);

}  // namespace korvix_engine::core
