// The gesture arithmetic: the speed and displacement a frame's input gives,
// the column a released swipe settles on, and the vertical row switch.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "engine/layout/swipe_math.h"

namespace korvix_engine::layout {
namespace {

using namespace std::chrono_literals;

// Checks the swipe arithmetic with fixed numbers and no real clock. The sensitivity, release and
// direction tests call plain functions, while the last one feeds a VerticalSwipeTracker in the
// order it needs each frame: begin_frame, add, then take_switch, with times supplied by the test.
TEST(SwipeMath, SensitivityIsClampedToItsRange) {
    struct Case {
        double given, used;
    };
    // NaN has no nearest bound, so it falls back to 0.35 instead of being clamped.
    for (const Case c : {Case{0.05, 0.1}, Case{5.0, 2.0}, Case{0.35, 0.35}, Case{std::nan(""), 0.35}})
        EXPECT_DOUBLE_EQ(clamp_sensitivity(c.given), c.used) << c.given;
}

TEST(SwipeMath, AReleasedSwipeSettlesOnTheNearestClampedCandidate) {
    const std::vector<AxisSpan> heads = {{0, 800}, {800, 800}, {1600, 600}};
    const AxisBounds usable{0, 1440};
    const ViewportRange range{-1600, 0};
    struct Case {
        bool centred;
        double landing;
        std::optional<std::int32_t> target;
    };
    // Centring gives (1440 − 800) / 2 = 320 for the first column, which the range cuts to 0, and
    // 420 − 1600 = −1180 for the last. A landing at −900 is 420 from −480 but 280 from −1180, so
    // it takes the latter.
    for (const Case c : {
             Case{false, -10, 0},        // near-edge candidates 0, −800, −1600
             Case{false, -500, -800},
             Case{false, -400, 0},       // a tie keeps the earlier column
             Case{false, -5000, -1600},
             Case{true, -100, 0},        // centred: 320 → 0, −480, −1180
             Case{true, -900, -1180},
         }) {
        EXPECT_EQ(release_target({heads, usable, c.centred, range}, c.landing), c.target)
            << c.centred << " " << c.landing;
    }
    EXPECT_EQ(release_target({heads, usable, false, std::nullopt}, 0), std::nullopt);
    EXPECT_EQ(release_target({{}, usable, false, range}, 0), std::nullopt);
}

TEST(SwipeMath, VerticalRowDirection) {
    EXPECT_EQ(vertical_swipe_direction(0.5, true), types::Direction::south());
    EXPECT_EQ(vertical_swipe_direction(0.5, false), types::Direction::north());
    // Zero goes the same way as a negative distance.
    EXPECT_EQ(vertical_swipe_direction(0, true), types::Direction::north());
    EXPECT_EQ(vertical_swipe_direction(-0.5, false), types::Direction::south());
}

TEST(SwipeMath, OneVerticalGestureSwitchesOneRowUntilAPauseRearmsIt) {
    // Default sensitivity: the threshold is 0.15 / 0.35 ≈ 0.4286.
    auto switches = [](ecs::Duration pause) {
        VerticalSwipeTracker tracker;
        int count = 0;
        ecs::Duration now = 1s;
        // Each burst adds 0.2 three times and crosses the threshold at the third frame, with 0.6.
        // After 100 ms the gesture still counts as the same one and the second burst switches
        // nothing; after 200 ms it may switch again.
        for (int burst = 0; burst < 2; ++burst) {
            for (int i = 0; i < 3; ++i) {
                tracker.begin_frame(now);
                tracker.add(0.2, now);
                if (tracker.take_switch(0.35)) ++count;
                now += 10ms;
            }
            now += pause;
        }
        return count;
    };
    EXPECT_EQ(switches(100ms), 1);
    EXPECT_EQ(switches(200ms), 2);

    VerticalSwipeTracker below;
    below.begin_frame(0s);
    // 0.42 lies just under the threshold of about 0.4286.
    below.add(0.42, 0s);
    EXPECT_EQ(below.take_switch(0.35), std::nullopt);
}

}  // namespace
}  // namespace korvix_engine::layout
