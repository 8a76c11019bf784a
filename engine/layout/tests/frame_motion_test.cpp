// The arithmetic of animated moves, position checks and resize read-backs.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/layout/frame_motion.h"

namespace korvix_engine::layout {
namespace {

TEST(BlendFactor, CoversTheFrameShareOfTheWayAndNeverFreezes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double speed, dt;
        float expected;
    } cases[] = {
        {1'000'000, 0.016, 1.0f},                             // unset speed: lands in one frame
        {1'000'000, 0.0, 0.0f},                               // the first frame has no time
        {10, 0.1, static_cast<float>(1 - std::exp(-1.0))},    // 1 − e^(−s·dt)
        {0, 0.016, 1.0f},                                     // speed 0 means no animation, not a frozen one
        {nan, 0.016, 1.0f},
        {std::numeric_limits<double>::infinity(), 0.0, 0.0f},
        {std::numeric_limits<double>::infinity(), 0.016, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(blend_factor(c.speed, c.dt), c.expected) << "speed " << c.speed << " dt " << c.dt;
}

TEST(AnimationStep, SnapsWithinFivePointsAndRoundsHalfAwayFromZero) {
    struct Case {
        Point current, target;
        float a;
        Point expected;
        bool arrived;
    } cases[] = {
        {{0, 0}, {100, 0}, 1.0f, {100, 0}, true},
        {{0, 0}, {100, 0}, 0.0f, {0, 0}, false},         // no time: no progress
        {{0, 0}, {10, 0}, 0.5f, {10, 0}, true},          // exactly 5.0 points away: snaps
        {{0, 0}, {51, 0}, 0.9f, {46, 0}, false},         // 5.1 points away: one more frame
        {{0, 0}, {6, 8}, 0.5f, {6, 8}, true},            // Euclidean: (3, 4) from the target is 5
        {{0, 0}, {21, 0}, 0.5f, {11, 0}, false},         // 10.5 rounds to 11
        {{0, 0}, {-21, 0}, 0.5f, {-11, 0}, false},       // −10.5 rounds to −11
        {{100, 200}, {300, 400}, 0.25f, {150, 250}, false},
        {{995, 42}, {1000, 37}, 0.095f, {996, 41}, false},  // too short to round anywhere: a point each way
        {{990, 37}, {1000, 37}, 0.001f, {991, 37}, false},  // only the axis that is not there yet
    };
    for (const Case& c : cases) {
        const AnimationStep step = animation_step(c.current, c.target, c.a);
        EXPECT_EQ(step.point, c.expected) << c.target.x << "," << c.target.y << " a " << c.a;
        EXPECT_EQ(step.arrived, c.arrived) << c.target.x << "," << c.target.y << " a " << c.a;
    }
}

TEST(VerifyStep, ResendsUntilTheWindowFollowsOrTheCountRunsOut) {
    const Point wanted{10, 20};
    EXPECT_EQ(verify_step(Point{10, 20}, wanted, 3).resend, false);
    EXPECT_EQ(verify_step(Point{10, 20}, wanted, 3).done, true);

    // A window that never follows: three re-sends from 3, the last one ends it.
    std::uint8_t remaining = 3;
    int resends = 0;
    for (int frame = 0; frame < 5; ++frame) {
        const VerifyStep step = verify_step(Point{0, 0}, wanted, remaining);
        resends += step.resend;
        if (step.done) break;
        remaining = step.remaining;
    }
    EXPECT_EQ(resends, 3);

    const VerifyStep unread = verify_step(std::nullopt, wanted, 2);  // a failed read counts as elsewhere
    EXPECT_TRUE(unread.resend);
    EXPECT_FALSE(unread.done);
    EXPECT_EQ(unread.remaining, 1);
    const VerifyStep last = verify_step(Point{0, 0}, wanted, 0);  // 0 still gives one re-send
    EXPECT_TRUE(last.resend);
    EXPECT_TRUE(last.done);
}

TEST(ResizeReadback, OnePointIsLandedTwoIsNot) {
    EXPECT_TRUE(resize_landed({600, 400}, {601, 399}));
    EXPECT_FALSE(resize_landed({600, 400}, {602, 400}));
    EXPECT_FALSE(resize_landed({600, 400}, {600, 398}));

    EXPECT_EQ(spanned_origin({100, 50}, {200, 80}), (Point{100, 50}));
    EXPECT_EQ(spanned_origin({100, 50}, {-40, -10}), (Point{60, 40}));

    EXPECT_DOUBLE_EQ(width_share(864, 1728), 0.5);
    EXPECT_DOUBLE_EQ(width_share(500, 0), 500.0);  // a display without width stays finite
}

// A display holds a window reaching past its edges short: the model keeps
// the wanted extent there, and the size is owed again once the window stands
// where it lands. Two displays side by side, 1728 and 1512 wide.
TEST(ResizeReadback, ADisplaysEdgeHoldsAParkedWindowShortButNeverNarrowsItsColumn) {
    const Rect displays[] = {{{0, 0}, {1728, 1117}}, {{1728, 0}, {3240, 982}}};
    struct Case {
        const char* what;
        Rect wanted;
        Size real;
        Size kept;
        bool owed;
    };
    const Case cases[] = {
        {"parked at the right edge: the width stays", {{1723, 55}, {2363, 1099}}, {100, 1044}, {640, 1044}, false},
        {"partly past the edge: the width stays", {{1000, 55}, {2100, 1099}}, {728, 1044}, {1100, 1044}, false},
        {"past the bottom: the height stays", {{0, 900}, {640, 1500}}, {640, 217}, {640, 600}, false},
        {"past the right edge only: a refused height is followed, and owed where it lands", {{1723, 55}, {2363, 1099}},
         {100, 700}, {640, 700}, true},
        {"past an edge but wider than asked: followed", {{1723, 55}, {2363, 1099}}, {800, 1044}, {800, 1044}, false},
        {"in view, held short: owed its size", {{700, 55}, {1340, 1099}}, {100, 1044}, {100, 1044}, true},
        {"in view on the second display", {{1800, 55}, {2440, 900}}, {100, 845}, {100, 845}, true},
        {"in view, shorter than wanted: owed its height", {{700, 55}, {1340, 1099}}, {640, 300}, {640, 300}, true},
        {"in view, 1 point off: landed", {{700, 55}, {1340, 1099}}, {639, 1044}, {639, 1044}, false},
        {"a sliver come partly into view: owed the room it has", {{1130, 49}, {1770, 1105}}, {112, 62}, {640, 62},
         true},
        {"partly in view with the room it has: not owed", {{1130, 49}, {1770, 1105}}, {604, 1056}, {640, 1056}, false},
        {"parked at the bottom-right corner: no room to give", {{1712, 1101}, {2244, 2157}}, {112, 62}, {532, 1056},
         false},
        {"parked at the right edge, its height held short at a corner before: owed its height",
         {{1712, 49}, {2244, 1105}}, {112, 62}, {532, 62}, true},
        // A display cuts a window at its far edges only.
        {"hanging off the left edge, narrower: its own width", {{-174, 49}, {478, 1105}}, {552, 1056}, {552, 1056},
         true},
        {"hanging off the top edge, shorter: its own height", {{0, -469}, {1728, 59}}, {1728, 50}, {1728, 50}, true},
        {"carried from the right edge to hang off the left: owed its size", {{-206, 49}, {446, 1105}}, {230, 1056},
         {230, 1056}, true},
        {"wider than the room from off the left edge: the width stays", {{-200, 49}, {2000, 1105}}, {1928, 1056},
         {2200, 1056}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(size_kept_from_readback(c.wanted, c.real, displays), c.kept) << c.what;
        EXPECT_EQ(size_owed(c.wanted, c.real, displays), c.owed) << c.what;
    }
    EXPECT_TRUE(held_short({640, 1044}, {640, 1042}));
    EXPECT_FALSE(held_short({640, 1044}, {800, 1044})) << "wider than wanted is not short";
}

// A size change the engine did not make (the user's, the application's, or an
// echo it could not match to its own write): a display holds a window short at
// its far edges only, so an axis whose near edge moved was dragged by someone.
TEST(ResizeReadback, AChangeTheEngineDidNotMakeCountsOnlyWhereTheNearEdgeMoved) {
    const Rect displays[] = {{{0, 0}, {1728, 1117}}};
    struct Case {
        const char* what;
        Rect wanted;
        Rect real;
        Size kept;
    };
    const Case cases[] = {
        {"held short at the right edge: the width stays", {{1370, 49}, {2392, 1105}}, {{1370, 49}, {1734, 1105}},
         {1022, 1056}},
        {"the left edge dragged: the user's width", {{1370, 49}, {2392, 1105}}, {{1500, 49}, {2392, 1105}},
         {892, 1056}},
        {"past the bottom, the top edge dragged: the user's height", {{0, 900}, {640, 1500}}, {{0, 950}, {640, 1117}},
         {640, 167}},
        {"in view: the user's size", {{100, 49}, {740, 1105}}, {{100, 49}, {500, 800}}, {400, 751}},
        {"bigger than the model: followed", {{1370, 49}, {2392, 1105}}, {{1370, 49}, {2500, 1105}}, {1130, 1056}},
        {"hanging off the left edge, its right edge dragged: the user's width", {{-174, 49}, {478, 1105}},
         {{-174, 49}, {378, 1105}}, {552, 1056}},
        {"hanging off the top edge, its bottom edge dragged: the user's height", {{0, -200}, {640, 856}},
         {{0, -200}, {640, 600}}, {640, 800}},
    };
    for (const Case& c : cases) EXPECT_EQ(size_kept_from_change(c.wanted, c.real, displays), c.kept) << c.what;
}

}  // namespace
}  // namespace korvix_engine::layout
