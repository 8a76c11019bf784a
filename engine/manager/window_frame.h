#pragma once
// Converting between the accessibility position and size of a window (doubles,
// the real frame) and the frame the engine works with (integers, enlarged by the
// window's paddings).

#include <cstdint>
#include <span>

#include "engine/manager/macos_alias.h"
#include "engine/manager/frame.h"
#include "engine/platform/macos/types.h"

namespace korvix_engine::manager {

// The padded integer frame of an accessibility position and size. The origin and
// the far edge are rounded separately (halves away from zero, saturated), so an odd
// size keeps every point: width 101 at x 0 covers 0 to 101.
Frame frame_from_ax(macos::Point position, macos::Size size, std::int32_t horizontal_padding,
                    std::int32_t vertical_padding);

// A real frame enlarged by the paddings, and back.
Frame padded_frame(const Frame& real, std::int32_t horizontal_padding, std::int32_t vertical_padding);
Frame unpadded_frame(const Frame& padded, std::int32_t horizontal_padding, std::int32_t vertical_padding);

// The integer bounds of a rectangle in points, by the same rounding.
Frame frame_from_rect(const macos::Rect& rect);

// The accessibility size to write for a padded width and height: less twice the
// paddings, and never below 1.
macos::Size ax_size_for(std::int32_t width, std::int32_t height, std::int32_t horizontal_padding,
                        std::int32_t vertical_padding);

// The accessibility position to write for a padded origin.
macos::Point ax_position_for(std::int32_t x, std::int32_t y, std::int32_t horizontal_padding,
                             std::int32_t vertical_padding);

// Whether a window at `now`, moved to `staged`, would reach onto a display other
// than the one holding most of it. A Mac hands a window to the display holding
// most of it, and to the Space that display shows, and cuts a size written
// there at that display's far edge.
bool reaches_another_display(const Frame& now, const Frame& staged, std::span<const Frame> displays);

}  // namespace korvix_engine::manager
