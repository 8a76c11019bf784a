/*
 * Works out where a strip should move so that one window shows; the caller gets a decision or an
 * offset, and nothing is moved here. reshuffle_target first honours a recorded manual placement,
 * then takes the smallest horizontal move, adapts it to the centring mode and strip length, and
 * may drop it when little enough of the window is hidden. ensure_visible_offset does the smallest
 * move alone, on both axes. Sums run in 64 bits and are saturated to 32 bits only in the result.
 */
#include "engine/layout/reshuffle.h"

#include <algorithm>
#include <cstdlib>

namespace korvix_engine::layout {

namespace {

// value clamped into [min(lo, hi - size), max(lo, hi - size)]: the places where
// a span of that size lies inside [lo, hi], or where it covers it when larger.
std::int64_t clamp_inside(std::int64_t value, std::int64_t lo, std::int64_t hi, std::int64_t size) {
    // Ordering the two bounds keeps std::clamp defined for a span larger than the range: lo 0, hi
    // 100 and size 150 give -50 and 0.
    const std::int64_t a = std::min(lo, hi - size);
    const std::int64_t b = std::max(lo, hi - size);
    return std::clamp(value, a, b);
}

bool inside(std::int64_t value, std::int64_t lo, std::int64_t hi, std::int64_t size) {
    return clamp_inside(value, lo, hi, size) == value;
}

}  // namespace

bool manual_extents_match(std::span<const ColumnExtent> recorded, std::span<const ColumnExtent> current) {
    if (recorded.size() != current.size()) return false;
    for (std::size_t i = 0; i < recorded.size(); ++i) {
        // Heads are compared place by place, so reordered columns fail even when their extents
        // agree.
        if (recorded[i].head != current[i].head) return false;
        const std::int64_t diff = static_cast<std::int64_t>(recorded[i].extent) - current[i].extent;
        if (std::llabs(diff) > kManualOffsetTolerance) return false;
    }
    return true;
}

ReshuffleDecision reshuffle_target(const ReshuffleInput& in, const ReshuffleOptions& options) {
    const Rect& u = in.usable;
    const std::int64_t width = in.window_size.width;
    const std::int64_t height = in.window_size.height;
    ReshuffleDecision decision;

    // A manual placement holds only while the columns match and the window lies inside on both
    // axes. Kept returns without a target, so the strip stays; Stale goes on to an ordinary
    // target.
    if (in.manual_offset) {
        const std::int64_t placed_left = static_cast<std::int64_t>(in.strip_offset.x) + in.layout_position.x;
        const std::int64_t placed_top = static_cast<std::int64_t>(in.strip_offset.y) + in.layout_position.y;
        if (manual_extents_match(*in.manual_offset, in.column_extents) &&
            inside(placed_left, u.min.x, u.max.x, width) && inside(placed_top, u.min.y, u.max.y, height)) {
            decision.manual = ManualOffset::Kept;
            return decision;
        }
        decision.manual = ManualOffset::Stale;
    }

    const std::int64_t left = in.window_origin.x;
    const std::int64_t right = left + width;
    // Subtracting the layout position turns the window's wanted place into a strip offset. With
    // usable 0..1000, a window 400 wide at 1200 and layout x 1100, the left edge clamps to 600 and
    // the target is -500.
    std::int64_t target_x = clamp_inside(left, u.min.x, u.max.x, width) - in.layout_position.x;
    const std::int64_t usable_width = static_cast<std::int64_t>(u.max.x) - u.min.x;

    if (in.far_edge) {
        const std::int64_t far = *in.far_edge;
        switch (options.center_mode) {
            case core::CenterMode::Never:
                // A continuous strip may show empty space at its ends, so the smallest move
                // stands.
                if (options.continuous_swipe) break;
                if (far <= usable_width) {
                    target_x = u.min.x;  // the whole strip fits from the left edge
                } else {
                    // Neither end of the strip leaves empty space on the display.
                    target_x = std::clamp<std::int64_t>(target_x, u.max.x - far, u.min.x);
                }
                break;
            case core::CenterMode::Overflow:
                if (far <= usable_width && !options.continuous_swipe) target_x = u.min.x;
                break;
            case core::CenterMode::Always: break;
        }
    }

    const double ratio = options.window_hidden_ratio;
    if (ratio > 0) {
        const std::int64_t visible_right = std::min<std::int64_t>(right, u.max.x);
        const std::int64_t visible =
            visible_right - std::min(std::max<std::int64_t>(left, u.min.x), visible_right);
        const double shown = static_cast<double>(std::max<std::int64_t>(visible - options.sliver_width, 0));
        const double hidden_share = 1.0 - shown / static_cast<double>(std::max<std::int64_t>(width, 1));
        const std::int64_t distance = std::llabs(static_cast<std::int64_t>(in.strip_position.x) - target_x);
        // With usable 0..1000, width 400 and left 700, 300 points are visible, 295 count after a
        // sliver of 5, and the hidden share is 0.2625. A ratio of 0.3 then leaves the strip alone,
        // unless the move is longer than the 100 hidden points.
        if (hidden_share <= ratio && distance <= width - visible) return decision;
    }

    decision.target = Point{saturate_i32(target_x), u.min.y};
    return decision;
}

std::optional<Point> ensure_visible_offset(const Rect& usable, Point strip_offset, Point layout_position,
                                           Size bounds) {
    const std::int64_t x = static_cast<std::int64_t>(strip_offset.x) + layout_position.x;
    const std::int64_t y = static_cast<std::int64_t>(strip_offset.y) + layout_position.y;
    const std::int64_t cx = clamp_inside(x, usable.min.x, usable.max.x, bounds.width);
    const std::int64_t cy = clamp_inside(y, usable.min.y, usable.max.y, bounds.height);
    if (cx == x && cy == y) return std::nullopt;
    return Point{saturate_i32(cx - layout_position.x), saturate_i32(cy - layout_position.y)};
}

}  // namespace korvix_engine::layout
