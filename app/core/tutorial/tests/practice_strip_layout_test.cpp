/*
 * Checks the practice strip's geometry with numbers small enough to redo by hand. Apart from the
 * column size table, the tests arrange a PracticeStrip through its own operations, pass it to
 * PracticeStripLayout::make with an axis and a view size, and compare the resulting frames. The
 * columns of that layout are then the input for tileFrames and tabRow. The expected values rest on
 * insets and column gaps of 12 and a gap of 6 inside a column, so changing either shifts many of
 * them.
 */
#include "app/core/tutorial/practice_strip_layout.h"

#include <gtest/gtest.h>

namespace korvix_app::tutorial {
namespace {

using geometry::Rect;
using geometry::Size;
using Ids = std::vector<std::int64_t>;

TEST(PracticeStripLayout, ColumnsTakeTheirShareOfTheWholeLaneWithFloors) {
    struct Case {
        double share;
        bool vertical;
        Size view;
        Size expected;
    };
    // The share applies to the full view length along the axis, while the other side loses both
    // insets: 0.33 * 560 = 184.8 and 220 - 24 = 196. The floors depend on the axis, 100 by 120 for
    // a horizontal strip and 72 by 64 for a vertical one. The last row therefore lifts 60 - 24 =
    // 36 to 72 and 0.2 * 220 = 44 to 64.
    const Case cases[] = {
        {0.5, false, {560, 220}, {280, 196}},
        {0.33, false, {560, 220}, {184.8, 196}},
        {1.0, false, {560, 220}, {560, 196}},  // wider than the lane: it scrolls
        {0.33, false, {250, 220}, {100, 196}},  // 82.5 raised to the floor
        {0.5, false, {560, 100}, {280, 120}},
        {0.33, true, {400, 220}, {376, 72.6}},
        {0.5, true, {400, 220}, {376, 110}},
        {0.67, true, {400, 220}, {376, 147.4}},
        {1.0, true, {400, 220}, {376, 220}},
        {0.2, true, {60, 220}, {72, 64}},
    };
    for (const Case& c : cases) {
        const Size size = PracticeStripLayout::columnSize(c.share, c.vertical, c.view);
        EXPECT_NEAR(size.width, c.expected.width, 1e-9) << c.share << (c.vertical ? " vertical" : "");
        EXPECT_NEAR(size.height, c.expected.height, 1e-9) << c.share << (c.vertical ? " vertical" : "");
    }
}

TEST(PracticeStripLayout, ColumnsFollowEachOtherAlongTheAxisInsideTheInsets) {
    PracticeStrip strip(3);
    strip.focusBy(+1);
    strip.resizeBy(+1);  // 0.67
    const auto layout = PracticeStripLayout::make(strip, false, {560, 220});
    ASSERT_EQ(layout.columns.size(), 3u);
    EXPECT_EQ(layout.columns[0].frame, (Rect{12, 12, 280, 196}));
    EXPECT_NEAR(layout.columns[1].frame.x, 12 + 280 + 12, 1e-9);
    EXPECT_NEAR(layout.columns[1].frame.width, 375.2, 1e-9);
    EXPECT_NEAR(layout.contentLength, 12 + 280 + 12 + 375.2 + 12 + 280 + 12, 1e-9);
    EXPECT_EQ(layout.focusedColumn, 1u);

    // The same half share is now taken of the height, 0.5 * 220 = 110, and the columns advance in
    // y.
    const auto down = PracticeStripLayout::make(strip, true, {400, 220});
    EXPECT_EQ(down.columns[0].frame, (Rect{12, 12, 376, 110}));
    EXPECT_NEAR(down.columns[1].frame.y, 12 + 110 + 12, 1e-9);
}

TEST(PracticeStripLayout, TheFocusedColumnIsCentredAsFarAsTheContentAllows) {
    PracticeStrip strip(5);
    const auto start = PracticeStripLayout::make(strip, false, {560, 220});
    EXPECT_EQ(start.centredOffset(560), 0) << "the first column cannot come further right";
    strip.focusBy(+2);
    const auto middle = PracticeStripLayout::make(strip, false, {560, 220});
    const Rect& focused = middle.columns[2].frame;
    // The third column starts at 12 + 2 * 292 = 596, so its middle is 736 and the offset 456. The
    // last one would need 1320 - 280 = 1040, but is held to 1472 - 560 = 912.
    EXPECT_NEAR(middle.centredOffset(560), focused.midX() - 280, 1e-9);
    strip.focusBy(+9);
    const auto end = PracticeStripLayout::make(strip, false, {560, 220});
    EXPECT_NEAR(end.centredOffset(560), end.contentLength - 560, 1e-9) << "the last stops at the end";

    PracticeStrip two(2);
    const auto fits = PracticeStripLayout::make(two, false, {800, 220});
    EXPECT_EQ(fits.centredOffset(800), 0) << "content shorter than the lane never scrolls";
}

TEST(PracticeStripLayout, TabbedColumnsShowOneTileUnderAChipPerWindow) {
    PracticeStrip strip(4);  // windows 0 1 2 3
    strip.focusOn(3);
    strip.moveBy(-1);  // [0] [1] [3] [2]
    strip.stack();     // [0] [1, 3] [2]
    strip.toggleTabs();
    ASSERT_TRUE(strip.columns()[1].tabbed);

    auto layout = PracticeStripLayout::make(strip, false, {560, 220});
    const auto& tabbed = layout.columns[1];
    EXPECT_EQ(tabbed.tabs, (Ids{1, 3}));
    EXPECT_EQ(tabbed.shown, (Ids{3})) << "the focused window's tile";
    EXPECT_FALSE(tabbed.compact);
    strip.focusOn(0);
    layout = PracticeStripLayout::make(strip, false, {560, 220});
    EXPECT_EQ(layout.columns[1].shown, (Ids{1})) << "focus elsewhere: the first window";

    const auto tiles = PracticeStripLayout::tileFrames(layout.columns[1], 22);
    ASSERT_EQ(tiles.size(), 1u);
    // The chip row of 22 and a gap of 6 come off the top, which leaves a tile 168 high starting at
    // 40.
    EXPECT_EQ(tiles[0], (Rect{304, 12 + 22 + 6, 280, 196 - 28}));
    EXPECT_EQ(PracticeStripLayout::tabRow(layout.columns[1], 22), (Rect{304, 12, 280, 22}));
    // A column without tabs has no chip row, whatever height is passed.
    EXPECT_TRUE(PracticeStripLayout::tabRow(layout.columns[0], 22).isNull());
}

TEST(PracticeStripLayout, StackedWindowsAreCompactTilesStackedOrSideBySide) {
    PracticeStrip strip(3);
    strip.stack();  // [1, 0] [2]
    const auto across = PracticeStripLayout::make(strip, false, {560, 220});
    const auto& stacked = across.columns[0];
    EXPECT_TRUE(stacked.compact);
    EXPECT_FALSE(stacked.sideBySide);
    EXPECT_FALSE(across.columns[1].compact) << "a single window gets a full tile";
    const auto tiles = PracticeStripLayout::tileFrames(stacked, 0);
    ASSERT_EQ(tiles.size(), 2u);
    // Two tiles share the height less one gap, (196 - 6) / 2 = 95, so the second starts at 12 + 95
    // + 6 = 113.
    EXPECT_EQ(tiles[0], (Rect{12, 12, 280, 95}));
    EXPECT_EQ(tiles[1], (Rect{12, 113, 280, 95}));

    const auto down = PracticeStripLayout::make(strip, true, {400, 220});
    EXPECT_TRUE(down.columns[1].compact) << "every tile of a vertical strip is compact";
    EXPECT_TRUE(down.columns[0].sideBySide);
    const auto side = PracticeStripLayout::tileFrames(down.columns[0], 0);
    // Here the width is split instead: (376 - 6) / 2 = 185, and the second tile starts at 203.
    EXPECT_EQ(side[0], (Rect{12, 12, 185, 110}));
    EXPECT_EQ(side[1], (Rect{203, 12, 185, 110}));
}

}  // namespace
}  // namespace korvix_app::tutorial
