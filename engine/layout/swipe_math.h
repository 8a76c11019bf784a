#pragma once
// The arithmetic of trackpad and wheel gestures, apart from the model: what
// one frame's input adds up to, what speed and displacement it gives the
// strip, which column a released swipe settles on, and when vertical swipes
// switch the virtual row.

#include <cstdint>
#include <optional>
#include <span>

#include "ecs/time.h"
#include "engine/layout/scroll_physics.h"
#include "engine/types/command.h"

namespace korvix_engine::layout {

// Wheel steps move the strip by this gain (times the sensitivity) per unit of delta.
inline constexpr double kWheelGainPerSensitivity = 0.0725;
inline constexpr double kWheelGainBase = 0.005;
// A released swipe trusts its speed only this long after the last input.
inline constexpr ecs::Duration kReleaseSpeedAge = std::chrono::milliseconds(100);
// A snapping swipe with no touch-up ends after this much silence.
inline constexpr ecs::Duration kReleaseSilence = std::chrono::milliseconds(600);
// A swipe without snapping stops counting as swiping after this much silence.
inline constexpr ecs::Duration kSwipeSilence = std::chrono::milliseconds(50);
// Coasting ends once the next integration step would move less than this.
inline constexpr double kCoastStopPoints = 5.0;
// A pause this long re-arms the vertical row switch.
inline constexpr ecs::Duration kVerticalRearm = std::chrono::milliseconds(150);
// Vertical swipes switch a row once they add up to this over the sensitivity.
inline constexpr double kVerticalThreshold = 0.15;

// Sensitivity limited to 0.1 … 2.0 (not a number: the default 0.35).
double clamp_sensitivity(double sensitivity);

// What one frame's input events add up to.
struct SwipeInput {
    double accumulated = 0;  // wheel and finger deltas (reset by a touch)
    double pixels = 0;       // pixel-precise scrolling, in points
    double finger_sum = 0;   // finger deltas only
    bool touch = false;
    bool finger = false;
    bool pixel = false;
    bool moved = false;
};

struct SwipeMotion {
    double velocity = 0;      // usable extents per second
    double displacement = 0;  // points along the scroll axis
};
// The speed and displacement of a frame's input: display_extent is the display
// extent along the axis, direction_factor +1 or −1, dt the frame's step.
SwipeMotion swipe_motion(const SwipeInput& input, double sensitivity, double display_extent, int direction_factor,
                         double dt);

// The offset a released swipe settles on: among the candidate offsets of the
// column heads (each clamped to the range), the one nearest to the landing;
// the earliest wins a tie. None without candidates or without a range.
struct ReleaseCandidates {
    std::span<const AxisSpan> heads;  // layout position along the axis and extent
    AxisBounds usable;
    bool centred = false;             // centre the column instead of putting it at the near edge
    std::optional<ViewportRange> range;
};
std::optional<std::int32_t> release_target(const ReleaseCandidates& candidates, double landing);

// The row direction of a vertical swipe amount.
types::Direction vertical_swipe_direction(double amount, bool direction_flag);

// The vertical-swipe state kept between frames: one continuous gesture switches
// at most one row; a pause of more than 150 ms re-arms it.
struct VerticalSwipeTracker {
    std::optional<ecs::Duration> last_swipe;
    double accumulated = 0;
    bool fired = false;

    // Called once per frame before its events.
    void begin_frame(ecs::Duration now);
    // A counted vertical swipe.
    void add(double delta, ecs::Duration now);
    // The amount to switch a row by, once the swipes reach the threshold.
    std::optional<double> take_switch(double sensitivity);
};

}  // namespace korvix_engine::layout
