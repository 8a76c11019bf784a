/*
 * Turns pointer samples into whole points and decides where the pointer may jump between displays.
 * An edge jump finds the display holding the point, picks a vertical direction from the edge
 * touched, then takes the display with the nearest top that way. The look-ahead is computed
 * separately and passed in by the caller.
 */
#include "engine/layout/pointer_geometry.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace korvix_engine::layout {

Point whole_point(double x, double y) { return {round_half_away_clamp_i32(x), round_half_away_clamp_i32(y)}; }

bool PointerDisplay::holds(Point point) const {
    return point.x >= bounds.min.x && point.x <= bounds.max.x && point.y >= top() && point.y <= bounds.max.y;
}

bool in_corner_dead_zone(Point point, const Rect& usable) {
    // With a usable corner at (1440, 900), the zone starts at (1410, 870). Points beyond the
    // corner count too.
    return std::int64_t{point.x} >= std::int64_t{usable.max.x} - kCornerDeadZone &&
           std::int64_t{point.y} >= std::int64_t{usable.max.y} - kCornerDeadZone;
}

std::optional<std::int32_t> warp_lookahead(std::int32_t dx, std::chrono::nanoseconds elapsed) {
    // Refusing zero also protects the division below.
    if (elapsed <= std::chrono::nanoseconds::zero() || elapsed > kWarpVelocityWindow) return std::nullopt;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    // A travel of 20 points in 10 ms is 2000 points a second, giving 60.
    return round_half_away_clamp_i32(double(dx) / seconds * 0.03);
}

std::optional<Point> edge_warp_target(std::span<const PointerDisplay> displays, Point point, std::int16_t setting,
                                      std::int32_t offset, std::optional<std::int32_t> lookahead) {
    if (displays.size() < 2) return std::nullopt;
    const auto source = std::find_if(displays.begin(), displays.end(),
                                     [&](const PointerDisplay& d) { return d.holds(point); });
    if (source == displays.end()) return std::nullopt;
    const std::int64_t from_left = std::llabs(std::int64_t{point.x} - source->bounds.min.x);
    const std::int64_t from_right = std::llabs(std::int64_t{source->bounds.max.x} - point.x);
    if (from_left > kWarpEdgeBand && from_right > kWarpEdgeBand) return std::nullopt;
    // On a display so narrow that both edges are in reach, the left one wins.
    const bool at_left = from_left <= kWarpEdgeBand;
    const bool upward = (setting > 0) != at_left;

    const std::int64_t source_top = source->top();
    // Displays whose tops are level with the source never qualify.
    std::vector<const PointerDisplay*> candidates;
    for (const PointerDisplay& d : displays)
        if (upward ? d.top() < source_top : d.top() > source_top) candidates.push_back(&d);
    if (candidates.empty()) return std::nullopt;
    auto distance = [&](const PointerDisplay* d) { return std::llabs(std::int64_t{d->top()} - source_top); };
    const PointerDisplay& target =
        **std::min_element(candidates.begin(), candidates.end(),
                           [&](const PointerDisplay* a, const PointerDisplay* b) { return distance(a) < distance(b); });

    std::int64_t x = at_left ? std::int64_t{target.bounds.max.x} - kWarpEntryInset
                             : std::int64_t{target.bounds.min.x} + kWarpEntryInset;
    // Entering at 6 with a look-ahead of 120 lands at 86, since the limit is 80.
    if (lookahead) x += std::clamp(*lookahead, -kWarpLookaheadLimit, kWarpLookaheadLimit);
    // A display narrower than two points leaves no room inside: its left side wins.
    x = std::max<std::int64_t>(std::min<std::int64_t>(x, std::int64_t{target.bounds.max.x} - 1),
                               std::int64_t{target.bounds.min.x} + 1);
    const std::int64_t target_top = target.top();
    // With tops at 25 and 925, a height of 100 becomes 1000; an offset of 10 makes it 1010.
    std::int64_t y = std::int64_t{point.y} - source_top + target_top;
    y += target_top > source_top ? std::int64_t{offset} : -std::int64_t{offset};
    // A landing height outside the target cancels the jump instead of being clamped.
    if (y < target_top || y >= target.bounds.max.y) return std::nullopt;
    return Point{saturate_i32(x), saturate_i32(y)};
}

}  // namespace korvix_engine::layout
