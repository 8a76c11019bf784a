// One frame of input events added up, and the motion it gives.

#include <gtest/gtest.h>

#include <vector>

#include "engine/ecs/scroll/swipe_input.h"

namespace korvix_engine::scroll {
namespace {

namespace ev = platform::events;
using layout::SwipeInput;
using layout::SwipeMotion;
using layout::swipe_motion;

SwipeInput add_all(const std::vector<platform::Event>& events, std::optional<std::uint64_t> fingers,
                   bool vertical = false, double sensitivity = 0.35) {
    SwipeInput input;
    for (const auto& e : events) add_swipe_event(input, e, sensitivity, fingers, vertical);
    return input;
}

TEST(SwipeEvents, FingerSwipesCountOnlyWithTheConfiguredFingerCount) {
    EXPECT_FALSE(add_all({ev::Swipe{0.2, 3}}, 4).moved);
    EXPECT_FALSE(add_all({ev::Swipe{0.2, 3}}, std::nullopt).moved);
    const SwipeInput counted = add_all({ev::Swipe{0.2, 3}, ev::Swipe{0.1, 3}}, 3);
    EXPECT_TRUE(counted.finger);
    EXPECT_DOUBLE_EQ(counted.finger_sum, 0.3);
    // Vertical finger swipes scroll only a vertical strip.
    EXPECT_FALSE(add_all({ev::VerticalSwipe{0.2, 3}}, 3, false).moved);
    EXPECT_TRUE(add_all({ev::VerticalSwipe{0.2, 3}}, 3, true).finger);
}

TEST(SwipeEvents, ATouchStartsTheFrameOverAndOtherInputIsIgnored) {
    const SwipeInput input = add_all({ev::Scroll{3}, ev::TouchpadDown{}, ev::Swipe{0.1, 3}, ev::MouseMoved{}}, 3);
    EXPECT_TRUE(input.touch);
    EXPECT_DOUBLE_EQ(input.accumulated, 0.1);
}

TEST(SwipeEvents, WheelPixelAndFingerMotion) {
    // A wheel step of 1 on a 1440-point display, natural direction: about −15.31
    // points at once and no coasting speed.
    const SwipeMotion wheel = swipe_motion(add_all({ev::Scroll{1}}, 3), 0.35, 1440, -1, 1.0 / 60);
    EXPECT_NEAR(wheel.displacement, -0.35 * 0.030375 * 1440, 1e-9);
    EXPECT_EQ(wheel.velocity, 0);

    const SwipeMotion pixels = swipe_motion(add_all({ev::PixelScroll{12}}, 3), 0.35, 1440, -1, 0.01);
    EXPECT_DOUBLE_EQ(pixels.displacement, 12);
    EXPECT_DOUBLE_EQ(pixels.velocity, -12 / (0.01 * 1440));

    // A zero frame step counts as one millisecond.
    const SwipeMotion finger = swipe_motion(add_all({ev::Swipe{0.1, 3}}, 3), 0.5, 1000, 1, 0);
    EXPECT_DOUBLE_EQ(finger.velocity, 0.5 * 0.1 / 0.001);
    EXPECT_DOUBLE_EQ(finger.displacement, 0.5 * 0.1 * 1000);
}

}  // namespace
}  // namespace korvix_engine::scroll
