// The reshuffle target (smallest move, centring modes, manual offsets and the
// hidden-share tolerance) and the keep-visible offset.

#include <gtest/gtest.h>

#include "engine/layout/reshuffle.h"
#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using core::CenterMode;
using testing::win;

const Rect kReshuffleUsable{{0, 25}, {1512, 1000}};

// A window of the given width whose strip sits at strip_x with the window at
// strip-relative lx.
ReshuffleInput window_in_strip(std::int32_t strip_x, std::int32_t lx, std::int32_t width) {
    ReshuffleInput in;
    in.usable = kReshuffleUsable;
    in.layout_position = {lx, 0};
    in.window_origin = {strip_x + lx, 25};
    in.window_size = {width, 900};
    in.strip_position = {strip_x, 25};
    in.strip_offset = in.strip_position;
    return in;
}

ReshuffleOptions always() { return {CenterMode::Always, true, 0.0, 5}; }

TEST(ReshuffleTarget, MovesTheStripByTheSmallestAmount) {
    // Window at screen left 1400: its left lands at 712, so the strip moves left by 688.
    auto decision = reshuffle_target(window_in_strip(0, 1400, 800), always());
    EXPECT_EQ(decision.target, (Point{-688, 25}));
    EXPECT_EQ(decision.manual, ManualOffset::None);

    // A window wider than the display is clamped into [-488, 0].
    EXPECT_EQ(reshuffle_target(window_in_strip(0, 100, 2000), always()).target, (Point{-100, 25}));
    EXPECT_EQ(reshuffle_target(window_in_strip(-1000, 0, 2000), always()).target, (Point{-488, 25}));
}

TEST(ReshuffleTarget, CentringModesAgainstTheFarEdge) {
    struct Case {
        const char* name;
        CenterMode mode;
        bool continuous;
        std::int32_t far_edge;
        std::int32_t lx;
        std::int32_t expected_x;
    };
    const Case cases[] = {
        {"never, fits: at the left edge", CenterMode::Never, false, 1200, 1400, 0},
        {"never, long strip: the end stays on screen", CenterMode::Never, false, 5000, 4900, 1512 - 5000},
        {"never, long strip: start stays on screen", CenterMode::Never, false, 5000, 0, 0},
        {"never, continuous: smallest move", CenterMode::Never, true, 1200, 1400, -688},
        {"overflow, fits, not continuous", CenterMode::Overflow, false, 1200, 1400, 0},
        {"overflow, fits, continuous", CenterMode::Overflow, true, 1200, 1400, -688},
        {"overflow, overflowing", CenterMode::Overflow, false, 3000, 1400, -688},
        {"always", CenterMode::Always, false, 1200, 1400, -688},
    };
    for (const Case& c : cases) {
        ReshuffleInput in = window_in_strip(0, c.lx, 800);
        in.far_edge = c.far_edge;
        auto decision = reshuffle_target(in, {c.mode, c.continuous, 0.0, 5});
        ASSERT_TRUE(decision.target) << c.name;
        EXPECT_EQ(decision.target->x, c.expected_x) << c.name;
    }
}

TEST(ReshuffleTarget, ToleratesASlightlyHiddenWindow) {
    // 1,000 wide with 950 visible: hidden share 1 - 945/1000 = 0.055, move 50.
    ReshuffleInput in = window_in_strip(0, 562, 1000);
    ReshuffleOptions options = always();
    options.window_hidden_ratio = 0.1;
    EXPECT_EQ(reshuffle_target(in, options).target, std::nullopt);
    options.window_hidden_ratio = 0.05;
    EXPECT_EQ(reshuffle_target(in, options).target, (Point{-50, 25}));
}

TEST(ReshuffleTarget, ManualOffsetHoldsWhileColumnsMatch) {
    const std::vector<ColumnExtent> recorded{{win(1), 800}, {win(2), 600}};
    struct Case {
        const char* name;
        std::vector<ColumnExtent> current;
        std::int32_t lx;
        ManualOffset expected;
    };
    const Case cases[] = {
        {"within two points", {{win(1), 802}, {win(2), 599}}, 100, ManualOffset::Kept},
        {"three points off", {{win(1), 803}, {win(2), 600}}, 100, ManualOffset::Stale},
        {"a column added", {{win(1), 800}, {win(2), 600}, {win(3), 10}}, 100, ManualOffset::Stale},
        {"another head", {{win(3), 800}, {win(2), 600}}, 100, ManualOffset::Stale},
        {"window partly off screen", {{win(1), 800}, {win(2), 600}}, 1000, ManualOffset::Stale},
    };
    for (const Case& c : cases) {
        ReshuffleInput in = window_in_strip(0, c.lx, 800);
        in.manual_offset = recorded;
        in.column_extents = c.current;
        auto decision = reshuffle_target(in, always());
        EXPECT_EQ(decision.manual, c.expected) << c.name;
        EXPECT_EQ(decision.target.has_value(), c.expected == ManualOffset::Stale) << c.name;
    }
}

TEST(EnsureVisibleOffset, SmallestMoveOnBothAxes) {
    // Already inside: nothing to do.
    EXPECT_EQ(ensure_visible_offset(kReshuffleUsable, {0, 25}, {100, 0}, {800, 900}), std::nullopt);
    // Off the right and below: the strip moves left and up just enough.
    EXPECT_EQ(ensure_visible_offset(kReshuffleUsable, {0, 25}, {1400, 200}, {800, 900}), (Point{-688, -100}));
    // Off the left.
    EXPECT_EQ(ensure_visible_offset(kReshuffleUsable, {-500, 25}, {100, 0}, {800, 900}), (Point{-100, 25}));
    // Far away strips do not wrap.
    auto far = ensure_visible_offset(kReshuffleUsable, {INT32_MAX, 25}, {INT32_MAX, 0}, {800, 900});
    ASSERT_TRUE(far);
    EXPECT_EQ(far->x, 712 - INT32_MAX);
}

}  // namespace
}  // namespace korvix_engine::layout
