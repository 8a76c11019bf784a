#pragma once
// The modifier flags of a key press as the desktop delivers it, for tests.

#include <cstdint>

#include "app/ui/shortcuts/mac_key_press.h"

namespace korvix_ui::shortcuts::testing {

inline constexpr std::uint64_t shift = MacKeyPress::shift;
inline constexpr std::uint64_t control = MacKeyPress::control;
inline constexpr std::uint64_t option = MacKeyPress::option;
inline constexpr std::uint64_t command = MacKeyPress::command;

}  // namespace korvix_ui::shortcuts::testing
