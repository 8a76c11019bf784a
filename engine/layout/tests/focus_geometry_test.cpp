// Centring a focused window, the point the pointer follows focus to, and the
// frame test that tells native tabs apart from other windows.

#include <gtest/gtest.h>

#include "engine/layout/focus_geometry.h"

namespace korvix_engine::layout {
namespace {

using core::CenterMode;

// Checks the plain geometry behind focusing a window: when and where to centre it, where the
// pointer goes, which frames count as one tab group and how much of a span shows. Rects are
// written as near corner and far corner, not origin and size, so {{1440, 0}, {3440, 900}} is 2000
// wide. Table cases carry a name that is printed when they fail. The tests share no state beyond
// this constant display.
constexpr Rect kDisplay{{0, 0}, {1440, 900}};

TEST(Centring, AppliesAlwaysOrWhenTheStripOverflowsTheDisplay) {
    struct Case {
        const char* name;
        CenterMode mode;
        // No value stands for an empty strip: Always still applies then, but Overflow has nothing
        // to measure and does not.
        std::optional<std::int32_t> far_edge;
        bool applies;
    };
    const Case cases[] = {
        {"never, even when overflowing", CenterMode::Never, 5000, false},
        {"always, even for an empty strip", CenterMode::Always, std::nullopt, true},
        {"overflow with narrower content", CenterMode::Overflow, 1439, false},
        {"overflow with content exactly as wide", CenterMode::Overflow, 1440, false},
        {"overflow one point wider", CenterMode::Overflow, 1441, true},
        {"overflow of an empty strip", CenterMode::Overflow, std::nullopt, false},
    };
    for (const Case& c : cases) EXPECT_EQ(centring_applies(c.mode, c.far_edge, kDisplay), c.applies) << c.name;
    // The width counts, not the far edge's place: a display right of another.
    EXPECT_FALSE(centring_applies(CenterMode::Overflow, 1441, {{1440, 0}, {3440, 900}}));
}

TEST(Centring, HalvesTruncateTowardZero) {
    EXPECT_EQ(centred_left(kDisplay, 601), 420);  // 720 - 300
    EXPECT_EQ(centred_left(kDisplay, 600), 420);
    // The middle is -1441 / 2 = -720 and the half width 101 / 2 = 50, giving -770. Rounding down
    // instead would give -721 for the middle.
    EXPECT_EQ(centred_left({{-1441, 0}, {0, 900}}, 101), -720 - 50);  // -720.5 truncates to -720
    // A window wider than the display is not clamped: its left edge lands at -780, so it sticks
    // out evenly on both sides.
    EXPECT_EQ(centred_left(kDisplay, 3000), 720 - 1500);
}

TEST(SpannedRect, OrdersCornersOfNegativeSizes) {
    EXPECT_EQ(spanned_rect({10, 20}, {30, 40}), (Rect{{10, 20}, {40, 60}}));
    // 10 - 30 = -20 and 20 - 40 = -20, so the computed corner becomes the near one and the given
    // point the far one.
    EXPECT_EQ(spanned_rect({10, 20}, {-30, -40}), (Rect{{-20, -20}, {10, 20}}));
}

TEST(PointerTarget, GoesToTheMiddleOfTheVisiblePartWhenEnoughShows) {
    const Rect usable{{0, 40}, {1440, 900}};
    struct Case {
        const char* name;
        Rect frame;
        std::optional<Point> target;
    };
    const Case cases[] = {
        {"a visible part of x 100..301, y 50..250", {{100, 50}, {301, 250}}, Point{200, 150}},
        {"clipped at the menu bar", {{100, 0}, {301, 240}}, Point{200, 140}},
        {"clipped at the right edge", {{1300, 100}, {1700, 300}}, Point{1370, 200}},
        {"70 x 0 visible", {{1370, 900}, {1600, 1000}}, std::nullopt},
        {"71 x 0 visible", {{1369, 900}, {1600, 1000}}, Point{1404, 900}},
        {"50 x 50 visible", {{1390, 850}, {1600, 1000}}, std::nullopt},
        {"50 x 51 visible", {{1390, 849}, {1600, 1000}}, Point{1415, 874}},
    };
    // Neither area nor a single side decides: 71 x 0 is enough without any area, 50 x 50 is not.
    // The cases fit a limit on the diagonal: its square is 4900 and 5000 where there is no target,
    // 5041 and 5101 where there is one.
    for (const Case& c : cases) EXPECT_EQ(pointer_target(c.frame, usable), c.target) << c.name;
}

TEST(SameTabFrame, AllowsOnePointOnCornerAndSize) {
    const Rect base{{100, 100}, {900, 700}};
    struct Case {
        const char* name;
        Rect other;
        bool same;
    };
    const Case cases[] = {
        {"identical", base, true},
        {"corner off by one on both axes", {{101, 99}, {901, 699}}, true},
        {"corner off by two", {{102, 100}, {902, 700}}, false},
        {"one point wider", {{100, 100}, {901, 700}}, true},
        {"two points taller", {{100, 100}, {900, 702}}, false},
        {"elsewhere", {{900, 100}, {1700, 700}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_tab_frame(base, c.other), c.same) << c.name;
        // The answer must not depend on which window is asked about first.
        EXPECT_EQ(same_tab_frame(c.other, base), c.same) << c.name << " (swapped)";
    }
}

TEST(VisibleExtent, ThePartOfASpanInsideTheArea) {
    struct Case {
        const char* name;
        // The expected value is never negative: for -800 .. -400 the overlap formula gives -400 -
        // 0, which has to come out as 0.
        std::int64_t left, right, expected;
    };
    const Case cases[] = {
        {"inside", 100, 300, 200},
        {"over the left edge", -50, 60, 60},
        {"over both edges", -100, 2000, 1920},
        {"touching the right edge from outside", 1920, 2100, 0},
        {"far outside", -800, -400, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(visible_extent(c.left, c.right, 0, 1920), c.expected) << c.name;
}

}  // namespace
}  // namespace korvix_engine::layout
