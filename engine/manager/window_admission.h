#pragma once
// Whether a newly seen accessibility window is worth managing.

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvix_engine::manager {

// A standard window, or a floating window whose role is AXWindow.
bool is_real_window(std::optional<std::string_view> role, std::optional<std::string_view> subrole);

enum class Admission : std::uint8_t { Accept, RefuseUnknown, RefuseNotReal };

// An "AXUnknown" subrole is admitted only by a rule's manage flag; any other
// window (or one whose subrole cannot be read) by that flag or the real-window test.
Admission window_admission(std::optional<std::string_view> role,
                           std::optional<std::string_view> subrole, bool managed_by_rule);

}  // namespace korvix_engine::manager
