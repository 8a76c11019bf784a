// The pointer's position in whole points, the corner where focus stays put and
// the jump across a side edge to a display above or below.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/layout/pointer_geometry.h"

namespace korvix_engine::layout {
namespace {

using namespace std::chrono_literals;

// Halves go outward on both signs, while 10.49 and -0.4 go to the nearer whole point. Values past
// the 32-bit range end at its limits; a plain cast of 1e12 to a 32-bit integer would be undefined
// behaviour.
TEST(WholePoint, RoundsHalfAwayFromZeroAndSaturates) {
    EXPECT_EQ(whole_point(10.5, -10.5), (Point{11, -11}));
    EXPECT_EQ(whole_point(10.49, -0.4), (Point{10, 0}));
    EXPECT_EQ(whole_point(1e12, -1e12),
              (Point{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}));
}

TEST(PointerDisplay, HoldsPointsBelowItsMenuBarEdgesIncluded) {
    // With a menu bar of 37 points the held area is x 0 to 1440 and y 37 to 900. The right and
    // bottom edges count as inside, which the warp needs, since a pointer pushed against a side
    // edge rests on it.
    const PointerDisplay display{{{0, 0}, {1440, 900}}, 37};
    EXPECT_TRUE(display.holds({0, 37}));
    EXPECT_TRUE(display.holds({1440, 900}));
    EXPECT_FALSE(display.holds({100, 36})) << "on the menu bar";
    EXPECT_FALSE(display.holds({1441, 500}));
}

TEST(CornerDeadZone, IsThirtyPointsInFromTheBottomRight) {
    const Rect usable{{0, 37}, {1440, 900}};
    // The zone starts at 1440 - 30 = 1410 and 900 - 30 = 870, both included. It has no outer
    // limit, so a point past the corner still counts, but both coordinates must reach it: 1409
    // fails on x alone and 869 on y alone.
    EXPECT_TRUE(in_corner_dead_zone({1410, 870}, usable));
    EXPECT_TRUE(in_corner_dead_zone({1500, 950}, usable));
    EXPECT_FALSE(in_corner_dead_zone({1409, 899}, usable));
    EXPECT_FALSE(in_corner_dead_zone({1439, 869}, usable));
}

TEST(WarpLookahead, ComesFromARecentSampleOnly) {
    EXPECT_EQ(warp_lookahead(40, 10ms), 120) << "40 points in 10 ms: 4000 points/s times 0.03 s";
    // -10 points in 80 ms is -125 points/s, times 0.03 s gives -3.75, rounded to -4. 80 ms is the
    // oldest sample still used.
    EXPECT_EQ(warp_lookahead(-10, 80ms), -4);  // -3.75
    EXPECT_EQ(warp_lookahead(40, 81ms), std::nullopt) << "after a pause";
    // No speed can be derived from an elapsed time of zero or less, so there is no look-ahead
    // rather than a division by zero.
    EXPECT_EQ(warp_lookahead(40, 0ms), std::nullopt);
    EXPECT_EQ(warp_lookahead(40, -5ms), std::nullopt);
}

// Two displays stacked: the upper at y 0..900, the lower, wider, below it.
const std::vector<PointerDisplay> kStacked = {
    {{{0, 0}, {1440, 900}}, 25},
    {{{-200, 900}, {1720, 2000}}, 25},
};

TEST(EdgeWarp, CrossesSideEdgesToTheDisplayAboveOrBelow) {
    struct Case {
        const char* name;
        Point pointer;
        // The sign picks the direction: a positive setting sends the right edge up and the left
        // edge down, a negative one swaps them.
        std::int16_t setting;
        std::int32_t offset;
        std::optional<std::int32_t> lookahead;
        // The height is kept relative to the display's top: y 1100 is 200 below the lower
        // display's top at 900, so it lands at 0 + 200. If the result falls outside the target, as
        // 1950 - 900 = 1050 does past 900, there is no warp.
        std::optional<Point> target;
    };
    const Case cases[] = {
        {"right edge of the lower display goes up, 6 inside the left", {1720, 1100}, 1, 0, {}, Point{6, 200}},
        {"within the 2 point band", {1718, 1100}, 1, 0, {}, Point{6, 200}},
        {"3 points from the edge stays", {1717, 1100}, 1, 0, {}, std::nullopt},
        {"left edge of the upper display goes down, 6 inside the right", {0, 100}, 1, 0, {}, Point{1714, 1000}},
        {"a negative setting sends the left edge up", {-200, 1100}, -1, 0, {}, Point{1434, 200}},
        {"a negative setting sends the right edge down: nothing below the lower one", {1720, 1100}, -1, 0, {},
         std::nullopt},
        {"going down adds the offset", {0, 100}, 1, 50, {}, Point{1714, 1050}},
        {"going up takes the offset off", {1720, 1100}, 1, 50, {}, Point{6, 150}},
        {"the look-ahead is held to 80", {1720, 1100}, 1, 0, 120, Point{86, 200}},
        {"a backward look-ahead stays inside the target", {1720, 1100}, 1, 0, -120, Point{1, 200}},
        {"landing below the target's bottom", {1720, 1950}, 1, 0, {}, std::nullopt},
        {"landing above the target's menu bar", {0, 100}, 1, -2000, {}, std::nullopt},
        {"in the middle of a display", {700, 500}, 1, 0, {}, std::nullopt},
        {"on the menu bar: no display holds it", {0, 10}, 1, 0, {}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(edge_warp_target(kStacked, c.pointer, c.setting, c.offset, c.lookahead), c.target) << c.name;
}

TEST(EdgeWarp, NeedsTwoDisplaysAndTakesTheNearestLevel) {
    EXPECT_EQ(edge_warp_target(std::span(kStacked).first(1), {0, 100}, 1, 0, {}), std::nullopt);
    // Side by side: no display lies above or below.
    const std::vector<PointerDisplay> level = {{{{0, 0}, {1440, 900}}, 25}, {{{1440, 0}, {2880, 900}}, 25}};
    EXPECT_EQ(edge_warp_target(level, {1440, 500}, 1, 0, {}), std::nullopt);
    // Three high: the nearest above wins, the first of two equally near.
    const std::vector<PointerDisplay> tower = {{{{0, -1800}, {1000, -900}}, 0},
                                               {{{0, -900}, {1000, 0}}, 0},
                                               {{{2000, -900}, {3000, 0}}, 0},
                                               {{{0, 0}, {1000, 900}}, 0}};
    // Both displays with their top at -900 are equally near, so list order decides and x is 0 + 6,
    // not 2000 + 6. The pointer is 450 below its own top, hence y = -900 + 450.
    EXPECT_EQ(edge_warp_target(tower, {1000, 450}, 1, 0, {}), (Point{6, -450}));
}

}  // namespace
}  // namespace korvix_engine::layout
