#pragma once
// What the fixed-layout practice shows of its mock windows: the slots drawn
// (the focused window alone under layout focus), where each slot stands on
// the mock desktop for the grid or columns layout (as fractions of the
// desktop, the arrangement of the slots actually shown), each practice
// window's name, symbol and number, and which of the practice's buttons can
// act now.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/settings/configuration_types.h"
#include "app/core/tutorial/practice_fixed_layout.h"

namespace korvix_app::tutorial {

struct FixedPracticePlan {
    static constexpr double gap = 12;
    static constexpr double padding = 12;
    static constexpr std::array<std::string_view, 5> symbols = {
        "chevron.left.forwardslash.chevron.right", "note.text", "doc.text.magnifyingglass", "terminal", "pencil"};

    static std::vector<PracticeFixedLayout::Slot> shown(const PracticeFixedLayout& desk);
    // The frames of `count` slots (at least one) in the mode's arrangement,
    // as fractions of the desktop's width and height.
    static std::vector<geometry::Rect> frames(settings::LayoutMode mode, std::size_t count);
    static std::string_view symbol(std::int64_t window);

    struct Controls {
        bool open = false;         // fewer than eight windows
        bool close = false;        // a window is focused
        bool focusNext = false;    // two or more slots
        bool layoutFocus = false;  // a window is focused
        bool focusExpanded = false;  // the layout-focus button reads "Leave Focus"
        friend bool operator==(const Controls&, const Controls&) = default;
    };
    static Controls controls(const PracticeFixedLayout& desk);
};

}  // namespace korvix_app::tutorial
