/*
 * Works out sizes and positions for windows in a strip from numbers alone: each function depends
 * just on its arguments and keeps no state. Sums and differences of 32-bit coordinates are taken
 * in 64 bits or in double and brought back into range only at the end.
 */
#include "engine/layout/window_sizing.h"

#include <algorithm>
#include <array>

namespace korvix_engine::layout {

namespace {

constexpr std::int64_t kSmallestEntry = 200;

}  // namespace

korvix::Result<CrossSizes> resize_against_neighbour(std::int32_t own, std::int32_t neighbour,
                                                     std::int32_t usable_cross_extent, bool grow) {
    const std::int64_t total = std::int64_t(own) + neighbour;
    // Also guards the clamp below, whose lower bound must not exceed its upper one: at a total of
    // 400 both are 200.
    if (total < 2 * kSmallestEntry) return korvix::fail("Stack is too small to resize safely");
    const std::int64_t step = std::max<std::int64_t>(usable_cross_extent / 6, 1);
    const std::int64_t wanted = std::int64_t(own) + (grow ? step : -step);
    // With 500 and 300 on an extent of 1200, growing wants 700, is held to 600 and leaves the
    // neighbour 200.
    const std::int64_t sized = std::clamp(wanted, kSmallestEntry, total - kSmallestEntry);
    return CrossSizes{saturate_i32(sized), saturate_i32(total - sized)};
}

std::int32_t step_height(std::int32_t usable, std::int32_t height, bool grow) {
    const double extent = usable;
    const double current = height;
    double share = grow ? 1.0 : 0.333;
    if (grow) {
        // The margin of 5 skips the preset a window already sits at: of 1000 points, a height of
        // 498 goes to 667, not 500.
        for (double preset : std::array{0.333, 0.5, 0.667, 0.8})
            if (extent * preset > current + 5) {
                share = preset;
                break;
            }
    } else if (extent < current - 5) {
        share = 1.0;
    } else {
        for (double preset : std::array{0.8, 0.667, 0.5})
            if (extent * preset < current - 5) {
                share = preset;
                break;
            }
    }
    return round_half_away_clamp_i32(extent * share);
}

Point centred_strip_origin(const Rect& usable, std::int32_t length, core::LayoutAxis axis) {
    if (axis == core::LayoutAxis::Vertical) {
        // Negative when the strip is longer: 1000 points and a length of 1200 give -200, so the
        // strip starts 100 before the edge.
        const std::int64_t room = std::int64_t(usable.max.y) - usable.min.y - length;
        return {usable.min.x, add_sat(usable.min.y, room / 2)};
    }
    const std::int64_t room = std::int64_t(usable.max.x) - usable.min.x - length;
    return {add_sat(usable.min.x, room / 2), usable.min.y};
}

AxisTurn preferred_after_axis_turn(const std::optional<PreferredExtents>& had, Size bounds, bool to_vertical) {
    if (to_vertical) return {{bounds.width, had ? had->height : std::nullopt}, std::nullopt};
    if (had && had->width) return {{had->width, bounds.height}, had->width};
    return {{std::nullopt, bounds.height}, std::nullopt};
}

}  // namespace korvix_engine::layout
