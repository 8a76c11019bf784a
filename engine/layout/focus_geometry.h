#pragma once
// Where focus takes a window and the pointer: centring the focused window on
// its display, the point the pointer jumps to, whether two windows share one
// native tab frame, and how much of a neighbour shows when one is raised.

#include <cstdint>
#include <optional>

#include "engine/core/config_enums.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// Whether a focused window is first moved to the middle of its display: always,
// or with overflow when the strip's content reaches past the display's width.
bool centring_applies(core::CenterMode mode, std::optional<std::int32_t> strip_far_edge, const Rect& display_bounds);

// The left edge that centres a window of `width` on the display; both halvings
// truncate toward zero.
std::int32_t centred_left(const Rect& display_bounds, std::int32_t width);

// The rectangle between `origin` and `origin + size`, corners ordered per axis
// (a negative size flips it).
Rect spanned_rect(Point origin, Size size);

// Less visible than this (squared diagonal, about 71 points) and the pointer stays put.
inline constexpr std::int64_t kLeastVisibleDiagonalSquared = 5001;

// The middle of the part of `frame` inside `usable`, where the pointer goes when
// it follows focus; none when too little of the window shows.
std::optional<Point> pointer_target(const Rect& frame, const Rect& usable);

// Native tabs share one frame: corners and sizes within one point of each other.
bool same_tab_frame(const Rect& a, const Rect& b);

// How much of [left, right) lies inside [low, high), never below 0.
std::int64_t visible_extent(std::int64_t left, std::int64_t right, std::int64_t low, std::int64_t high);

}  // namespace korvix_engine::layout
