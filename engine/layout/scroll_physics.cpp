/*
 * Advances a scrolled strip by one frame and works out how far it may scroll. step_scroll_physics
 * passes one shared ScrollMotion through the spring, the speed decay, the pull toward a centred
 * column, the integration and last the clamp, which yields the new whole-point position. The order
 * matters: an unsettled spring clears the speed and the swipe flag that later steps test. Without
 * a range the speed is cleared and the position stays as it was.
 */
#include "engine/layout/scroll_physics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace korvix_engine::layout {

using namespace physics;

double clamp_deceleration(double deceleration) {
    // std::clamp would let NaN through, and the decay would then turn the speed into NaN.
    if (std::isnan(deceleration)) return 4.0;
    return std::clamp(deceleration, 1.0, 10.0);
}

std::optional<ViewportRange> viewport_range(bool continuous, AxisBounds usable,
                                            std::optional<AxisSpan> last_head,
                                            std::optional<std::int32_t> first_origin) {
    if (!last_head) return std::nullopt;
    // With usable 0..1000, the first head at 0 and the last at 2400, the range is -2400..1000.
    // Without a first origin, a continuous strip is limited like any other.
    if (continuous && first_origin) {
        return ViewportRange{sub_sat(usable.min, last_head->origin), sub_sat(usable.max, *first_origin)};
    }
    const std::int64_t far = static_cast<std::int64_t>(last_head->origin) + last_head->extent;
    // In usable 0..1000 a strip 600 long may start anywhere from 0 to 400; one 1500 long gets
    // -500..0, so neither of its ends leaves a gap.
    if (usable.extent() >= far) return ViewportRange{usable.min, sub_sat(usable.max, far)};
    return ViewportRange{sub_sat(usable.max, far), usable.min};
}

std::int32_t clamp_to_range(std::int64_t value, ViewportRange range) {
    return saturate_i32(std::max<std::int64_t>(range.lower, std::min<std::int64_t>(value, range.upper)));
}

void apply_spring_snap(SpringSnap& spring, ScrollMotion& motion, double dt) {
    if (spring.settled) return;
    const double e = std::exp(-kSpringStiffness * dt);
    double x = spring.position - spring.target;
    double v = spring.velocity;
    double next_x = x;
    double next_v = v;
    if (dt > 0 && !(x == 0 && v == 0)) {
        // Never approach the target faster than stiffness times the distance.
        if (x != 0) {
            const double toward = x > 0 ? -1.0 : 1.0;
            // At this limit v + stiffness * x is zero, so the distance purely decays and keeps its
            // sign. At 100 points from the target the limit is 1600 points per second.
            if (v * toward > kSpringStiffness * std::abs(x)) v = toward * kSpringStiffness * std::abs(x);
        }
        // The closed solution of a critically damped spring, which stays stable on long frames.
        // From rest at 100 points, a step of 1/60 s leaves about 97.
        next_x = (x + (v + kSpringStiffness * x) * dt) * e;
        if (x * next_x < 0) {
            next_x = 0;  // the step would cross the target: land on it
            next_v = 0;
        } else {
            next_v = (v - kSpringStiffness * (v + kSpringStiffness * x) * dt) * e;
        }
    }
    motion.velocity = 0;
    motion.swiping = false;
    // Both must be small: a slow spring may still be far away, and a fast one may just be passing
    // the target.
    if (std::abs(next_v) < kSettleSpeed && std::abs(next_x) < kSettleDistance) {
        motion.offset = spring.target;
        spring.position = spring.target;
        spring.velocity = 0;
        spring.settled = true;
    } else {
        motion.offset = spring.target + next_x;
        spring.position = spring.target + next_x;
        spring.velocity = next_v;
    }
}

void apply_inertia(ScrollMotion& motion, double dt, double deceleration) {
    if (motion.swiping) return;
    if (std::abs(motion.velocity) <= kStopSpeed) {
        motion.velocity = 0;
        return;
    }
    motion.velocity *= std::exp(-clamp_deceleration(deceleration) * dt);
}

bool snap_pull_may_act(const ScrollMotion& motion) {
    return !motion.swiping && std::abs(motion.velocity) <= kPullSpeedLimit;
}

void apply_snap_force(ScrollMotion& motion, const SnapPullInput& in, double dt) {
    const std::int64_t usable_extent = in.usable.extent();
    switch (in.center_mode) {
        case core::CenterMode::Never: return;
        case core::CenterMode::Overflow:
            if (!in.far_edge || *in.far_edge <= usable_extent) return;
            break;
        case core::CenterMode::Always: break;
    }
    if (!snap_pull_may_act(motion)) return;

    const std::int64_t centre = (static_cast<std::int64_t>(in.usable.min) + in.usable.max) / 2;
    std::optional<std::int64_t> best;
    std::int64_t best_distance = 0;
    for (const AxisSpan& head : in.heads) {
        // The strip position that centres this head: with centre 500, origin 600 and extent 400 it
        // is -300.
        const std::int64_t centred = centre - head.origin - head.extent / 2;
        const std::int64_t distance = std::llabs(in.strip_position - centred);
        if (!best || distance < best_distance) {
            best = centred;
            best_distance = distance;
        }
    }
    const std::int64_t delta = best ? in.strip_position - *best : 0;
    if (static_cast<double>(std::llabs(delta)) < kPullWindow * static_cast<double>(usable_extent)) {
        // The cap of 1 keeps frames longer than 0.1 s from pulling past the centred position. At
        // 20 points off, a frame of 1/60 s moves about 3.3.
        motion.offset -= static_cast<double>(delta) * std::min(10.0 * dt, 1.0);
    }
}

void integrate_scroll(ScrollMotion& motion, double dt, bool snap_enabled, int direction_factor,
                      std::int64_t usable_extent) {
    if (snap_enabled && motion.swiping) return;  // the gesture moves the offset itself
    if (std::abs(motion.velocity) <= kMotionThreshold) return;
    // The step cap keeps a stalled frame from making the strip jump: at speed 0.5 over an extent
    // of 1000, a frame of 0.1 s moves about 16.7 points, not 50.
    motion.offset += direction_factor * motion.velocity * std::min(dt, kFrameStepCap) *
                     static_cast<double>(usable_extent);
}

std::optional<std::int32_t> apply_scrolling_constraints(ScrollMotion& motion,
                                                        std::optional<ViewportRange> range) {
    const std::int32_t rounded = round_half_away_clamp_i32(motion.offset);
    if (!range) {
        motion.velocity = 0;
        return std::nullopt;
    }
    const std::int32_t clamped = clamp_to_range(rounded, *range);
    // Writing the clamped value back keeps motion beyond the range from piling up in the offset.
    motion.offset = clamped;
    return clamped;
}

void step_scroll_physics(ScrollPhysicsState& state, const ScrollPhysicsFrame& frame) {
    if (state.spring) apply_spring_snap(*state.spring, state.motion, frame.dt);
    apply_inertia(state.motion, frame.dt, frame.deceleration);
    // A settled spring still holds off the pull for as long as the state keeps it.
    if (!state.spring) {
        SnapPullInput pull = frame.pull;
        pull.strip_position = state.position;
        apply_snap_force(state.motion, pull, frame.dt);
    }
    integrate_scroll(state.motion, frame.dt, frame.snap_enabled, frame.direction_factor,
                     frame.pull.usable.extent());
    if (auto position = apply_scrolling_constraints(state.motion, frame.range)) state.position = *position;
}

}  // namespace korvix_engine::layout
