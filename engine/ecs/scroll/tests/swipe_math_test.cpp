// The gesture arithmetic: what a frame of input adds up to, the speed and
// displacement it gives, the column a released swipe settles on, and the
// vertical row switch.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/ecs/scroll/swipe_math.h"

namespace korvix_engine::scroll {
namespace {

using namespace std::chrono_literals;
namespace ev = platform::events;

// A value outside 0.1 to 2.0 lands on the nearer limit, while NaN gives 0.35. NaN is neither below
// nor above a limit, so comparing with the two limits would not catch it.
TEST(SwipeMath, SensitivityIsClampedToItsRange) {
    struct Case {
        double given, used;
    };
    for (const Case c : {Case{0.05, 0.1}, Case{5.0, 2.0}, Case{0.35, 0.35}, Case{std::nan(""), 0.35}})
        EXPECT_DOUBLE_EQ(clamp_sensitivity(c.given), c.used) << c.given;
}

// Adds the events in the order given to one fresh SwipeInput, as one frame would. The defaults are
// a strip that is not vertical and a sensitivity of 0.35.
SwipeInput add_all(const std::vector<platform::Event>& events, std::optional<std::uint64_t> fingers,
                   bool vertical = false, double sensitivity = 0.35) {
    SwipeInput input;
    for (const auto& e : events) add_swipe_event(input, e, sensitivity, fingers, vertical);
    return input;
}

TEST(SwipeMath, FingerSwipesCountOnlyWithTheConfiguredFingerCount) {
    // Three fingers against a configured four, or against no configured count, leave the input
    // unmoved.
    EXPECT_FALSE(add_all({ev::Swipe{0.2, 3}}, 4).moved);
    EXPECT_FALSE(add_all({ev::Swipe{0.2, 3}}, std::nullopt).moved);
    const SwipeInput counted = add_all({ev::Swipe{0.2, 3}, ev::Swipe{0.1, 3}}, 3);
    EXPECT_TRUE(counted.finger);
    // In doubles 0.2 + 0.1 comes to 0.30000000000000004, so the sum needs the tolerant comparison.
    EXPECT_DOUBLE_EQ(counted.finger_sum, 0.3);
    // Vertical finger swipes scroll only a vertical strip.
    EXPECT_FALSE(add_all({ev::VerticalSwipe{0.2, 3}}, 3, false).moved);
    EXPECT_TRUE(add_all({ev::VerticalSwipe{0.2, 3}}, 3, true).finger);
}

TEST(SwipeMath, ATouchStartsTheFrameOverAndOtherInputIsIgnored) {
    // The order matters: the scroll of 3 comes before the touch and is dropped, so only the 0.1
    // swiped after it remains.
    const SwipeInput input = add_all({ev::Scroll{3}, ev::TouchpadDown{}, ev::Swipe{0.1, 3}, ev::MouseMoved{}}, 3);
    EXPECT_TRUE(input.touch);
    EXPECT_DOUBLE_EQ(input.accumulated, 0.1);
}

TEST(SwipeMath, WheelPixelAndFingerMotion) {
    // A wheel step of 1 on a 1440-point display, natural direction: about −15.31
    // points at once and no coasting speed.
    const SwipeMotion wheel = swipe_motion(add_all({ev::Scroll{1}}, 3), 0.35, 1440, -1, 1.0 / 60);
    EXPECT_NEAR(wheel.displacement, -0.35 * 0.030375 * 1440, 1e-9);
    EXPECT_EQ(wheel.velocity, 0);

    // Pixel scrolling moves by the 12 points as given, whatever the sensitivity and the −1
    // direction; the speed is in display lengths per second, here −12 / 14.4 ≈ −0.83.
    const SwipeMotion pixels = swipe_motion(add_all({ev::PixelScroll{12}}, 3), 0.35, 1440, -1, 0.01);
    EXPECT_DOUBLE_EQ(pixels.displacement, 12);
    EXPECT_DOUBLE_EQ(pixels.velocity, -12 / (0.01 * 1440));

    // A zero frame step counts as one millisecond.
    const SwipeMotion finger = swipe_motion(add_all({ev::Swipe{0.1, 3}}, 3), 0.5, 1000, 1, 0);
    // 0.5 × 0.1 is 0.05 of the display: over 0.001 s that is a speed of 50, and on 1000 points a
    // displacement of 50, which does not depend on the frame step.
    EXPECT_DOUBLE_EQ(finger.velocity, 0.5 * 0.1 / 0.001);
    EXPECT_DOUBLE_EQ(finger.displacement, 0.5 * 0.1 * 1000);
}

TEST(SwipeMath, AReleasedSwipeSettlesOnTheNearestClampedCandidate) {
    const std::vector<layout::AxisSpan> heads = {{0, 800}, {800, 800}, {1600, 600}};
    const layout::AxisBounds usable{0, 1440};
    const layout::ViewportRange range{-1600, 0};
    struct Case {
        bool centred;
        double landing;
        std::optional<std::int32_t> target;
    };
    // A near-edge candidate is minus the column's start. A centred one adds half the free room:
    // (1440 − 600) / 2 − 1600 = −1180 for the last column, and 320 for the first, which the range
    // clamps to 0. Landing at −900 is 420 from −480 but 280 from −1180, so the last column wins.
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
    // Without a viewport range, or without columns, there is nothing to settle on.
    EXPECT_EQ(release_target({heads, usable, false, std::nullopt}, 0), std::nullopt);
    EXPECT_EQ(release_target({{}, usable, false, range}, 0), std::nullopt);
}

TEST(SwipeMath, VerticalRowDirection) {
    // The flag flips the answer, and a travel of zero goes with the negative ones.
    EXPECT_EQ(vertical_swipe_direction(0.5, true), types::Direction::south());
    EXPECT_EQ(vertical_swipe_direction(0.5, false), types::Direction::north());
    EXPECT_EQ(vertical_swipe_direction(0, true), types::Direction::north());
    EXPECT_EQ(vertical_swipe_direction(-0.5, false), types::Direction::south());
}

TEST(SwipeMath, OneVerticalGestureSwitchesOneRowUntilAPauseRearmsIt) {
    // Default sensitivity: the threshold is 0.15 / 0.35 ≈ 0.4286.
    auto switches = [](ecs::Duration pause) {
        VerticalSwipeTracker tracker;
        int count = 0;
        ecs::Duration now = 1s;
        for (int burst = 0; burst < 2; ++burst) {
            // The travel runs 0.2, 0.4, 0.6, so the third step is the first past the threshold.
            for (int i = 0; i < 3; ++i) {
                tracker.begin_frame(now);
                tracker.add(0.2, now);
                if (tracker.take_switch(0.35)) ++count;
                now += 10ms;
            }
            // The last step already added 10 ms, so the gaps between bursts are 110 ms, which does
            // not rearm the tracker, and 210 ms, which does.
            now += pause;
        }
        return count;
    };
    EXPECT_EQ(switches(100ms), 1);
    EXPECT_EQ(switches(200ms), 2);

    VerticalSwipeTracker below;
    below.begin_frame(0s);
    // 0.42 stays just under 0.4286.
    below.add(0.42, 0s);
    EXPECT_EQ(below.take_switch(0.35), std::nullopt);
}

}  // namespace
}  // namespace korvix_engine::scroll
