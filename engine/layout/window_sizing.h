#pragma once
// The sizing rules of the socket actions that change a strip directly:
// resizing a stacked window against its neighbour across the strip's axis,
// stepping a window of a vertical strip through preset heights, and centring
// a whole strip on its display.

#include <cstdint>

#include "base/result.h"
#include "engine/core/config_enums.h"
#include "engine/layout/geometry.h"
#include "engine/layout/vertical_layout.h"

namespace korvix_engine::layout {

// Two neighbouring entries of a stack share `own + neighbour` points across
// the strip's axis. Growing (or shrinking) moves a sixth of the display's
// usable cross extent (at least 1 point) from one to the other, keeping both at
// 200 points or more. Fails with "Stack is too small to resize safely" when
// the two together are below 400 points.
struct CrossSizes {
    std::int32_t own = 0;
    std::int32_t neighbour = 0;
    friend bool operator==(const CrossSizes&, const CrossSizes&) = default;
};
korvix::Result<CrossSizes> resize_against_neighbour(std::int32_t own, std::int32_t neighbour,
                                                     std::int32_t usable_cross_extent, bool grow);

// The next height of a window `height` points tall in a vertical strip whose
// display has `usable` points: growing takes the first of a third, a half,
// two thirds and four fifths of the display that is more than 5 points taller,
// else all of it; shrinking takes all of it when the window is more than 5
// points taller than the display, else the first of four fifths, two thirds and
// a half that is more than 5 points shorter, else a third.
std::int32_t step_height(std::int32_t usable, std::int32_t height, bool grow);

// The origin that centres a strip `length` points long (its columns' far
// edge) on the usable rectangle along the axis; a strip longer than the
// display starts before the rectangle.
Point centred_strip_origin(const Rect& usable, std::int32_t length, core::LayoutAxis axis);

// A window's preferred size when its strip turns to the other axis: it
// remembers its width while it is in a vertical strip (and its height in a
// horizontal one), and takes the width it had back when it returns.
struct AxisTurn {
    PreferredExtents preferred;
    std::optional<std::int32_t> width_back;  // the window's width to restore
    friend bool operator==(const AxisTurn&, const AxisTurn&) = default;
};
AxisTurn preferred_after_axis_turn(const std::optional<PreferredExtents>& had, Size bounds, bool to_vertical);

}  // namespace korvix_engine::layout
