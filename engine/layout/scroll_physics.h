#pragma once
// The per-frame motion of a scrolled strip along its axis: a critically damped
// spring toward a snap target, exponential decay of the coasting speed, a
// gentle pull toward the nearest centred column, the integration of speed into
// the offset, and the clamp of the offset to the viewport range.
//
// All values are along the strip's scroll axis (x for horizontal strips, y for
// vertical ones); callers map positions and sizes onto that axis.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/core/config_enums.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// The motion fields of a strip's scroll state.
struct ScrollMotion {
    double velocity = 0.0;  // usable extents per second, before the direction factor
    double offset = 0.0;    // the strip's origin along the axis, unrounded
    bool swiping = false;
    friend bool operator==(const ScrollMotion&, const ScrollMotion&) = default;
};

struct SpringSnap {
    double target = 0.0;
    double position = 0.0;
    double velocity = 0.0;  // points per second
    bool settled = false;
    friend bool operator==(const SpringSnap&, const SpringSnap&) = default;
};

// A span along the axis: where it starts and how long it is.
struct AxisSpan {
    std::int32_t origin = 0;
    std::int32_t extent = 0;
};

// The usable rectangle's bounds along the axis.
struct AxisBounds {
    std::int32_t min = 0;
    std::int32_t max = 0;
    std::int64_t extent() const { return static_cast<std::int64_t>(max) - min; }
};

// The offsets a strip may take; lower may exceed upper only for inverted input.
struct ViewportRange {
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    friend bool operator==(const ViewportRange&, const ViewportRange&) = default;
};

namespace physics {
inline constexpr double kSpringStiffness = 16.0;   // per second
inline constexpr double kSettleSpeed = 8.0;        // points per second
inline constexpr double kSettleDistance = 0.5;     // points
inline constexpr double kStopSpeed = 0.001;        // extents per second
inline constexpr double kMotionThreshold = 0.0001; // extents per second
inline constexpr double kFrameStepCap = 1.0 / 30.0;
inline constexpr double kPullSpeedLimit = 0.5;     // extents per second
inline constexpr double kPullWindow = 0.45;        // share of the usable extent
}  // namespace physics

double clamp_deceleration(double deceleration);

// The viewport range: continuous strips may scroll until their last column
// starts at the near edge or their first at the far edge; otherwise the strip
// stays on the display. None without a framed last column.
//   last_head: the last column head's origin and extent; first_origin: the
//   first column head's origin.
std::optional<ViewportRange> viewport_range(bool continuous, AxisBounds usable,
                                            std::optional<AxisSpan> last_head,
                                            std::optional<std::int32_t> first_origin);
// Clamps on whole points; an inverted range yields its lower bound.
std::int32_t clamp_to_range(std::int64_t value, ViewportRange range);

// Advances the spring by dt; ends the strip's own motion for the frame.
void apply_spring_snap(SpringSnap& spring, ScrollMotion& motion, double dt);
// Decays a coasting speed; leaves a swiping strip alone.
void apply_inertia(ScrollMotion& motion, double dt, double deceleration);

struct SnapPullInput {
    core::CenterMode center_mode = core::CenterMode::Never;
    AxisBounds usable;
    std::int32_t strip_position = 0;       // the strip's Position along the axis
    std::span<const AxisSpan> heads;       // column heads with a layout position
    std::optional<std::int32_t> far_edge;  // strip-relative
};
// Whether the pull may act at all: not under the fingers, nor while the strip
// moves faster than it pulls (then its input need not even be gathered).
bool snap_pull_may_act(const ScrollMotion& motion);
// Pulls a slow strip toward the nearest centred column.
void apply_snap_force(ScrollMotion& motion, const SnapPullInput& in, double dt);

// Moves the offset by the speed; direction_factor is +1 or -1.
void integrate_scroll(ScrollMotion& motion, double dt, bool snap_enabled, int direction_factor,
                      std::int64_t usable_extent);

// Rounds and clamps the offset; the new Position along the axis, or none (and
// the speed cleared) when the range does not exist.
std::optional<std::int32_t> apply_scrolling_constraints(ScrollMotion& motion,
                                                        std::optional<ViewportRange> range);

// One frame of the whole chain for the active strip, in system order.
struct ScrollPhysicsFrame {
    double dt = 0.0;
    double deceleration = 4.0;
    bool snap_enabled = false;
    int direction_factor = -1;
    SnapPullInput pull;  // its strip_position is taken from the state
    std::optional<ViewportRange> range;
};
struct ScrollPhysicsState {
    ScrollMotion motion;
    std::optional<SpringSnap> spring;
    std::int32_t position = 0;  // the strip's Position along the axis
};
void step_scroll_physics(ScrollPhysicsState& state, const ScrollPhysicsFrame& frame);

}  // namespace korvix_engine::layout
