#pragma once
// The layout's words for the core's points, sizes and rectangles, and ratios
// of a display in points.

#include <cstdint>

#include "engine/core/geometry.h"

namespace korvix_engine::layout {

// The core's rectangle is the strip model's.
using core::add_sat;
using core::height_of;
using core::Point;
using core::Rect;
using core::rect_at;
using core::round_half_away_clamp_i32;
using core::saturate_i32;
using core::Size;
using core::sub_sat;
using core::width_of;

// A ratio of a display extent in points. Callers pass the usable extent, which
// already has the edge paddings taken off: subtracting them again would make
// every ratio-sized window too narrow.
inline std::int32_t ratio_extent(double ratio, std::int32_t extent) {
    return round_half_away_clamp_i32(ratio * static_cast<double>(extent));
}

}  // namespace korvix_engine::layout
