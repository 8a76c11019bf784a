/*
 * Turns gesture input into strip motion, a resting offset and row switches. The free functions
 * keep no state; VerticalSwipeTracker does, and needs begin_frame before add in each frame,
 * because add overwrites the time from which begin_frame measures the pause.
 */
#include "engine/layout/swipe_math.h"

#include <algorithm>
#include <cmath>

namespace korvix_engine::layout {

double clamp_sensitivity(double sensitivity) {
    if (std::isnan(sensitivity)) return 0.35;
    return std::clamp(sensitivity, 0.1, 2.0);
}

SwipeMotion swipe_motion(const SwipeInput& input, double sensitivity, double display_extent, int direction_factor,
                         double dt) {
    // A floor of one millisecond keeps a zero or tiny dt from blowing up the velocity.
    const double step = std::max(dt, 0.001);
    SwipeMotion motion;
    if (input.finger) motion.velocity += sensitivity * input.finger_sum / step;
    if (input.pixel && display_extent >= 1) motion.velocity += -input.pixels / (step * display_extent);
    motion.displacement = sensitivity * input.accumulated * display_extent * direction_factor -
                          input.pixels * direction_factor;
    return motion;
}

std::optional<std::int32_t> release_target(const ReleaseCandidates& candidates, double landing) {
    if (!candidates.range) return std::nullopt;
    const std::int64_t centre = (static_cast<std::int64_t>(candidates.usable.min) + candidates.usable.max) / 2;
    std::optional<std::int32_t> best;
    double best_distance = 0;
    for (const AxisSpan& head : candidates.heads) {
        // With usable 0 to 1000, a head at 600 of extent 200 gives -200 when centred and -600
        // otherwise.
        const std::int64_t offset = candidates.centred ? centre - head.origin - head.extent / 2
                                                       : static_cast<std::int64_t>(candidates.usable.min) - head.origin;
        const std::int32_t clamped = layout::clamp_to_range(offset, *candidates.range);
        // Measured after clamping, so heads pushed to the same range end tie and the first is
        // kept.
        const double distance = std::abs(static_cast<double>(clamped) - landing);
        if (!best || distance < best_distance) {
            best = clamped;
            best_distance = distance;
        }
    }
    return best;
}

types::Direction vertical_swipe_direction(double amount, bool direction_flag) {
    const bool south = amount > 0 ? direction_flag : !direction_flag;
    return south ? types::Direction::south() : types::Direction::north();
}

void VerticalSwipeTracker::begin_frame(ecs::Duration now) {
    if (!last_swipe || now - *last_swipe > kVerticalRearm) {
        accumulated = 0;
        fired = false;
    }
}

void VerticalSwipeTracker::add(double delta, ecs::Duration now) {
    last_swipe = now;
    // After a switch, deltas are dropped but the time above is still refreshed, so a continuing
    // gesture cannot re-arm itself.
    if (!fired) accumulated += delta;
}

std::optional<double> VerticalSwipeTracker::take_switch(double sensitivity) {
    // The sign is ignored here. Sensitivity 2.0 needs a sum of 0.075, and 0.1 needs 1.5.
    if (std::abs(accumulated) < kVerticalThreshold / clamp_sensitivity(sensitivity)) return std::nullopt;
    const double amount = accumulated;
    accumulated = 0;
    fired = true;
    return amount;
}

}  // namespace korvix_engine::layout
