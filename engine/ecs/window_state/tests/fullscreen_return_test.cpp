// When a window coming back from native full screen has settled, and whether
// it comes back narrowed.

#include <gtest/gtest.h>

#include <chrono>

#include "engine/ecs/window_state/fullscreen_return.h"

namespace korvix_engine::window_state {
namespace {

using namespace std::chrono_literals;
using layout::Rect;

Rect settle_rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {{x, y}, {x + w, y + h}};
}

TEST(FullscreenSettling, SteadyForMoreThan120MillisecondsOrAtMostOneAndAHalfSeconds) {
    const Rect a = settle_rect(0, 0, 1700, 1000), b = settle_rect(0, 0, 1600, 1000);
    model::FullscreenLeaving state{a, {}, {}};

    // Steady: 119,999,999 ns is not enough, one nanosecond more is.
    SettleStep step = settle_step(state, a, 119'999'999ns);
    EXPECT_FALSE(step.settled);
    step = settle_step(step.state, a, 1ns);
    EXPECT_TRUE(step.settled);

    // A change restarts the steady time but not the total.
    step = settle_step(state, a, 100ms);
    step = settle_step(step.state, b, 100ms);
    EXPECT_EQ(step.state.last_frame, b);
    EXPECT_EQ(step.state.stable, 0ns);
    EXPECT_EQ(step.state.total, 200ms);
    EXPECT_FALSE(step.settled);

    // A frame that never settles is finished at 1.5 s.
    model::FullscreenLeaving moving{a, {}, {}};
    bool settled = false;
    ecs::Duration waited{};
    for (int i = 0; i < 200 && !settled; ++i) {
        const SettleStep s = settle_step(moving, i % 2 ? a : b, 100ms);
        moving = s.state;
        settled = s.settled;
        waited += 100ms;
    }
    EXPECT_EQ(waited, 1500ms);
}

TEST(FullscreenSettling, ReturningWidthNarrowsOnlyWindowsThatStillSpanTheDisplay) {
    const Rect usable = settle_rect(0, 40, 1800, 1000);
    struct Case {
        layout::Size size;
        std::optional<double> ratio;
        std::optional<std::int32_t> expected;
    } cases[] = {
        {{1700, 900}, 0.5, 900},           // still 90 % wide
        {{1500, 900}, 0.5, std::nullopt},  // below 90 % and not too tall: kept
        {{1500, 1001}, 0.5, 900},          // taller than the usable area
        {{1700, 900}, std::nullopt, std::nullopt},  // no new-window width: never resized
        {{800, 1200}, 0.5, std::nullopt},  // already narrower than the target
        {{1620, 900}, 0.5, 900},           // exactly 90 %
        {{1801, 900}, 1.0, 1800},
    };
    for (const Case& c : cases)
        EXPECT_EQ(returning_width(c.size, usable, c.ratio), c.expected) << c.size.width << "x" << c.size.height;
}

}  // namespace
}  // namespace korvix_engine::window_state
