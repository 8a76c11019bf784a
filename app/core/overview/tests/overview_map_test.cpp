/*
 * Checks the numbering, tile geometry, labels and hit-testing of the map on one small strip of
 * five windows in two columns. The geometry and click tests choose canvases that exceed the strip
 * by the margin of 48 on each side, so the scale is 1 and expected positions can be worked out by
 * hand. Tests that need another case change their own copy of the strip.
 */
#include "app/core/overview/overview_map.h"

#include <gtest/gtest.h>

namespace korvix_app::overview {
namespace {

using geometry::Rect;
using geometry::Size;

strip::StripModel::Window mapWindow(std::int64_t id, std::string name) { return {id, "com.example." + name, "", name, false}; }

// Columns of 2 and 3 windows, 600 points each, side by side from `start`.
strip::StripModel twoAndThree(bool vertical = false, double start = 0) {
    // The columns touch: the second starts at start + 600, where the first ends. No viewport is
    // set, so tests that need a fixed one add it themselves.
    strip::StripModel s;
    s.vertical = vertical;
    s.columns = {
        {"a", {mapWindow(1, "Safari"), mapWindow(2, "Notes")}, false, 600, start, {}, {}},
        {"b", {mapWindow(3, "Safari"), mapWindow(4, "Mail"), mapWindow(5, "Music")}, false, 600, start + 600, {}, {}},
    };
    return s;
}

std::vector<Rect> rectsOf(const OverviewMap& map) {
    std::vector<Rect> rects;
    for (const auto& t : map.tiles) rects.push_back(t.rect);
    return rects;
}

TEST(TileNumbering, CountsColumnAfterColumn) {
    strip::StripModel s = twoAndThree();
    s.columns[1].windows.push_back(mapWindow(1, "Safari"));  // listed twice: the first place counts
    const TileNumbering numbering(s);
    // Five windows plus the repeated listing make 6, while window 1 keeps place 1.
    EXPECT_EQ(numbering.total(), 6);
    EXPECT_EQ(numbering.position(1), 1);
    EXPECT_EQ(numbering.position(3), 3);
    EXPECT_EQ(numbering.position(5), 5);
    // An id the strip does not hold falls back to 1, so this result alone does not show that a
    // window exists.
    EXPECT_EQ(numbering.position(42), 1);
    EXPECT_EQ(TileNumbering(strip::StripModel{}).total(), 0);
}

TEST(OverviewMap, ColumnsShareTheirRoomAmongTheirWindows) {
    strip::StripModel horizontal = twoAndThree();
    horizontal.viewport = strip::StripModel::Viewport{0, 1200, 800};
    // 1296 x 896 less the margins is exactly the strip: scale 1, offset 48.
    const OverviewMap h = OverviewMap::make(horizontal, {}, {1296, 896});
    // Three windows have two gaps of 8 between them, which leaves 784 of the 800 to share.
    const double third = (800.0 - 16) / 3;
    // In the column of two each window gets (800 - 8) / 2 = 396, so the second starts at 48 + 396
    // + 8 = 452. The next column starts at 48 + 600 = 648.
    EXPECT_EQ(rectsOf(h), (std::vector<Rect>{{48, 48, 600, 396},
                                             {48, 452, 600, 396},
                                             {648, 48, 600, third},
                                             {648, 48 + third + 8, 600, third},
                                             {648, 48 + 2 * (third + 8), 600, third}}));
    // The viewport lies at 48, 48 and measures 1200 x 800; growing it by 6 on every side moves the
    // corner to 42 and adds 12 to both sizes.
    EXPECT_EQ(h.outline, (Rect{42, 42, 1212, 812}));

    strip::StripModel vertical = twoAndThree(true);
    vertical.viewport = strip::StripModel::Viewport{0, 1200, 800};
    // The canvas sides are swapped along with the strip's direction, so the scale stays 1 and the
    // same numbers appear with x and y exchanged.
    const OverviewMap v = OverviewMap::make(vertical, {}, {896, 1296});
    EXPECT_EQ(rectsOf(v)[0], (Rect{48, 48, 396, 600}));
    EXPECT_EQ(rectsOf(v)[1], (Rect{452, 48, 396, 600}));
    EXPECT_EQ(rectsOf(v)[2].y, 648);
}

// Without a viewport the screen is taken to run from the first column's start
// to the last column's end, wherever the strip starts.
TEST(OverviewMap, WithoutAViewportTheOutlineSpansTheColumns) {
    for (double start : {0.0, 300.0, -900.0}) {
        const OverviewMap map = OverviewMap::make(twoAndThree(false, start), {}, {1296, 996});
        const Rect first = map.tiles.front().rect;
        // The last tile lies in the last column, so its right edge is also the end of the strip.
        const Rect last = map.tiles.back().rect;
        EXPECT_DOUBLE_EQ(map.outline.x, first.x - 6) << "start " << start;
        EXPECT_DOUBLE_EQ(map.outline.width, last.maxX() - first.x + 12) << "start " << start;
        // The canvas less its margins is 1200 x 900 and the columns are 1200 long, so nothing is
        // scaled and the outline is 912 high.
        EXPECT_DOUBLE_EQ(map.outline.height, 900 * (1200.0 / 1200) + 12) << "cross 900 at scale 1";
    }
}

TEST(OverviewMap, IconSizeAndTitleFollowTheTilesSize) {
    struct Case {
        Size size;
        double icon;
        bool title;
    };
    // The shorter side sets the icon: 67 * 0.34 = 22.78, and 67 is just above 22.78 + 44 = 66.78,
    // so the title shows. At 60 the limit is 20.4 + 44 = 64.4 and it does not.
    const Case cases[] = {
        {{96, 400}, 32.64, false},    // 96 wide is not enough for a title
        {{97, 400}, 32.98, true},
        {{200, 60}, 20.4, false},     // not taller than icon + 44
        {{200, 67}, 22.78, true},
        {{30, 30}, 20, false},        // at least 20
        {{1000, 1000}, 64, true},     // at most 64
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(OverviewMap::iconSize(c.size), c.icon, 1e-9) << c.size.width << " x " << c.size.height;
        EXPECT_EQ(OverviewMap::showsTitle(c.size, OverviewMap::iconSize(c.size)), c.title)
            << c.size.width << " x " << c.size.height;
    }
}

TEST(OverviewMap, TilesSpeakTheirPlaceAndTitle) {
    // Window 3 has a title of its own and window 5 one equal to its name, while windows 1 and 2
    // are missing from the titles.
    const OverviewMap map = OverviewMap::make(twoAndThree(), {{3, "Apple"}, {4, ""}, {5, "Music"}}, {1200, 900});
    ASSERT_EQ(map.tiles.size(), 5U);
    const auto& third = map.tiles[2];
    EXPECT_EQ(third.title, "Apple");
    EXPECT_EQ(third.accessibilityLabel(), "Safari, window 3 of 5");
    EXPECT_EQ(third.accessibilityValue(), "Apple");
    EXPECT_EQ(third.identifier(), "overlay.overview.window.3");
    // An empty title and a title equal to the name both read as the name alone.
    EXPECT_EQ(map.tiles[3].title, "Mail");
    EXPECT_EQ(map.tiles[3].accessibilityValue(), "");
    EXPECT_EQ(map.tiles[4].accessibilityValue(), "");
    EXPECT_EQ(map.tiles[0].title, "Safari");

    // A name is outside text: a "%d" in it stays as written.
    strip::StripModel odd = twoAndThree();
    odd.columns[0].windows[0].name = "100%d";
    EXPECT_EQ(OverviewMap::make(odd, {}, {1200, 900}).tiles[0].accessibilityLabel(), "100%d, window 1 of 5");

    // An override in a name would reverse the words after it: it is isolated.
    const std::vector<std::pair<std::string, std::string>> names = {
        {"\u202Eevil", "\u2068evil\u2069, window 1 of 5"},
        {"\u202BMail\u202C", "\u2068Mail\u2069, window 1 of 5"},
        {"Mail", "Mail, window 1 of 5"},
    };
    for (const auto& [name, label] : names) {
        odd.columns[0].windows[0].name = name;
        EXPECT_EQ(OverviewMap::make(odd, {}, {1200, 900}).tiles[0].accessibilityLabel(), label) << name;
    }
}

TEST(OverviewMap, ClicksBetweenTilesHitTheBackground) {
    strip::StripModel s = twoAndThree();
    s.viewport = strip::StripModel::Viewport{0, 1200, 800};
    const OverviewMap map = OverviewMap::make(s, {}, {1296, 896});
    // ASSERT_NE ends the test here if nothing is hit, before the next line would dereference a
    // null pointer.
    ASSERT_NE(map.tileAt({100, 100}), nullptr);
    EXPECT_EQ(map.tileAt({100, 100})->id(), 1);
    // The first tile ends at 48 + 396 = 444 and the second starts at 452, so 448 falls between
    // them.
    EXPECT_EQ(map.tileAt({100, 448}), nullptr) << "in the gap between two tiles";
    EXPECT_EQ(map.tileAt({20, 20}), nullptr) << "outside the strip";
    ASSERT_NE(map.tileAt({700, 840}), nullptr);
    // The third tile of the second column runs from about 586.7 to 848, so y = 840 is still inside
    // it.
    EXPECT_EQ(map.tileAt({700, 840})->id(), 5);
    EXPECT_EQ(map.tile(4)->rect.x, 648);
    // An id that is not on the map gives a null pointer, unlike TileNumbering, which answers 1.
    EXPECT_EQ(map.tile(9), nullptr);
}

}  // namespace
}  // namespace korvix_app::overview
