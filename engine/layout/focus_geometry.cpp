/*
 * Integer geometry for moving the focused window and the pointer. The functions work only from the
 * values they are handed, so results depend on no shared state or call order. Sums and differences
 * are widened to 64 bits or saturated, so coordinates near the 32-bit limits do not wrap.
 */
#include "engine/layout/focus_geometry.h"

#include <algorithm>
#include <cstdlib>

namespace korvix_engine::layout {

bool centring_applies(core::CenterMode mode, std::optional<std::int32_t> strip_far_edge, const Rect& display_bounds) {
    switch (mode) {
        case core::CenterMode::Always: return true;
        case core::CenterMode::Never: return false;
        case core::CenterMode::Overflow:
            // An unknown far edge does not centre, and content exactly as wide as the display does
            // not count as overflow.
            return strip_far_edge &&
                   std::int64_t{*strip_far_edge} > std::int64_t{display_bounds.max.x} - display_bounds.min.x;
    }
    return false;
}

std::int32_t centred_left(const Rect& display_bounds, std::int32_t width) {
    const std::int64_t middle = (std::int64_t{display_bounds.min.x} + display_bounds.max.x) / 2;
    return saturate_i32(middle - std::int64_t{width} / 2);
}

Rect spanned_rect(Point origin, Size size) {
    const std::int32_t far_x = add_sat(origin.x, size.width);
    const std::int32_t far_y = add_sat(origin.y, size.height);
    return {{std::min(origin.x, far_x), std::min(origin.y, far_y)}, {std::max(origin.x, far_x), std::max(origin.y, far_y)}};
}

std::optional<Point> pointer_target(const Rect& frame, const Rect& usable) {
    const std::int64_t right = std::min(frame.max.x, usable.max.x);
    const std::int64_t bottom = std::min(frame.max.y, usable.max.y);
    // Without the cap at the far side, a frame wholly outside usable would give a negative extent
    // whose square passes for a visible one.
    const std::int64_t left = std::min<std::int64_t>(std::max(frame.min.x, usable.min.x), right);
    const std::int64_t top = std::min<std::int64_t>(std::max(frame.min.y, usable.min.y), bottom);
    const std::int64_t dx = right - left, dy = bottom - top;
    // A visible part of 70 by 10 gives 5000 and no target; 71 by 10 gives 5141 and yields its
    // middle.
    if (dx * dx + dy * dy < kLeastVisibleDiagonalSquared) return std::nullopt;
    return Point{saturate_i32((left + right) / 2), saturate_i32((top + bottom) / 2)};
}

bool same_tab_frame(const Rect& a, const Rect& b) {
    // On whole points, below 2 means a difference of 0 or 1.
    auto near = [](std::int64_t p, std::int64_t q) { return std::llabs(p - q) < 2; };
    const std::int64_t width_a = std::int64_t{a.max.x} - a.min.x, width_b = std::int64_t{b.max.x} - b.min.x;
    const std::int64_t height_a = std::int64_t{a.max.y} - a.min.y, height_b = std::int64_t{b.max.y} - b.min.y;
    return near(a.min.x, b.min.x) && near(a.min.y, b.min.y) && near(width_a, width_b) && near(height_a, height_b);
}

std::int64_t visible_extent(std::int64_t left, std::int64_t right, std::int64_t low, std::int64_t high) {
    return std::max<std::int64_t>(0, std::min(right, high) - std::max(left, low));
}

}  // namespace korvix_engine::layout
