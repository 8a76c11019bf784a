#pragma once
// Plain points, sizes and rectangles in screen points (origin top-left, y down),
// and the saturating arithmetic every coordinate sum goes through: a strip can
// be scrolled far enough that 32-bit sums would wrap. The one rectangle of the
// engine: the strip model, the window frames and the files that keep frames
// all speak it.

#include <cmath>
#include <cstdint>
#include <limits>

#include "base/saturate.h"

namespace korvix_engine::core {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend constexpr bool operator==(const Point&, const Point&) = default;
};

struct Size {
    std::int32_t width = 0;
    std::int32_t height = 0;
    friend constexpr bool operator==(const Size&, const Size&) = default;
};

// Minimum and maximum corners.
struct Rect {
    Point min;
    Point max;
    friend constexpr bool operator==(const Rect&, const Rect&) = default;
};

using korvix::saturate_i32;

constexpr std::int32_t add_sat(std::int64_t a, std::int64_t b) { return saturate_i32(a + b); }
constexpr std::int32_t sub_sat(std::int64_t a, std::int64_t b) { return saturate_i32(a - b); }

// Width and height of a rectangle, saturated.
constexpr std::int32_t width_of(const Rect& r) { return sub_sat(r.max.x, r.min.x); }
constexpr std::int32_t height_of(const Rect& r) { return sub_sat(r.max.y, r.min.y); }

// Rounds half away from zero and saturates to the 32-bit range; not-a-number gives 0.
inline std::int32_t round_half_away_clamp_i32(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    const double rounded = std::round(value);
    if (rounded <= lo) return std::numeric_limits<std::int32_t>::min();
    if (rounded >= hi) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(rounded);
}

// The rectangle with its corner at (x, y) and the given extent, saturated.
constexpr Rect rect_at(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    return {{saturate_i32(x), saturate_i32(y)}, {saturate_i32(x + width), saturate_i32(y + height)}};
}

}  // namespace korvix_engine::core
