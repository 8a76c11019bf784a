/*
 * Carries a strip's origins over to a changed display and picks the rule for an orphaned strip.
 * Both functions are pure: the caller stores the placement and acts on the rule.
 */
#include "engine/layout/strip_relocation.h"

namespace korvix_engine::layout {

StripPlacement relocate_strip(const StripPlacement& strip, std::optional<Point> old_top_left, Point top_left,
                              Point lower_right) {
    const bool hidden = strip.return_origin.has_value();
    const Point parked = parked_row_origin(lower_right);
    // Saturating steps keep extreme origins from overflowing. A corner going from (0, 25) to (100,
    // 50) takes origin (-300, 25) to (-200, 50).
    auto moved = [&](Point origin) -> Point {
        if (!old_top_left) return top_left;
        return {add_sat(origin.x, sub_sat(top_left.x, old_top_left->x)),
                add_sat(origin.y, sub_sat(top_left.y, old_top_left->y))};
    };
    StripPlacement placed;
    placed.position = hidden ? parked : moved(strip.position);
    if (strip.return_origin) placed.return_origin = moved(*strip.return_origin);
    if (strip.pending) placed.pending = hidden ? parked : moved(*strip.pending);
    return placed;
}

OrphanRule orphan_rule(bool has_columns, std::uint32_t virtual_index, bool has_display, bool timer_finished) {
    if (!has_columns && virtual_index != 0) return OrphanRule::Despawn;
    // Tested before the timer, so a strip with a display is not rescued even if its timer has run
    // out.
    if (has_display) return OrphanRule::ClearTimer;
    if (timer_finished) return OrphanRule::Rescue;
    return OrphanRule::Rehome;
}

}  // namespace korvix_engine::layout
