// Column heights and the walk from columns to strip-relative rectangles.

#include <gtest/gtest.h>

#include <map>

#include "engine/layout/strip_geometry.h"
#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;
using Heights = std::vector<std::int32_t>;

TEST(FitWindowSizes, KeepsHeightsWherePossibleElseNoFit) {
    struct Case {
        Heights sizes;
        std::int32_t total;
        std::optional<Heights> expected;
    };
    // Leading heights are kept and the rest is shared: 600, 300, 300 in 1,000 keeps 600 and halves
    // the remaining 400. Kept heights may be under 200, as in 100, 100, 800. The last case adds up
    // to 4,000,000,000, more than 32 bits hold, so the sum must not be taken in std::int32_t.
    const Case cases[] = {
        {{300, 400}, 1000, Heights{300, 700}},         // the last window takes the rest
        {{600, 300, 300}, 1000, Heights{600, 200, 200}},
        {{700, 200, 200}, 1000, std::nullopt},         // two kept would leave 150 each
        {{100, 100, 100}, 1000, Heights{100, 100, 800}},
        {{1500}, 1000, Heights{1000}},
        {{250}, 100, std::nullopt},                    // a column under 200 points
        {{}, 1000, Heights{}},
        {{2'000'000'000, 2'000'000'000}, 2'100'000'000, Heights{2'000'000'000, 100'000'000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fit_window_sizes(c.sizes, c.total), c.expected) << "total " << c.total;
    }
}

TEST(EvenSplit, SharesAddUpToTheTotal) {
    EXPECT_EQ(even_split(3, 1000), (Heights{333, 333, 334}));
    EXPECT_EQ(even_split(1, 7), (Heights{7}));
    EXPECT_EQ(even_split(0, 1000), Heights{});
    // Division rounds toward zero and the last share takes the remainder: -10 / 4 is -2, three
    // shares make -6, and -4 is left.
    EXPECT_EQ(even_split(4, -10), (Heights{-2, -2, -2, -4}));
}

// Stands in for the size lookup passed to relative_positions. A window left out of the table
// yields nullopt, which is how a test makes a window vanish.
struct Sizes {
    std::map<std::uint32_t, Size> table;
    std::optional<Size> operator()(Entity w) const {
        auto it = table.find(w.index);
        if (it == table.end()) return std::nullopt;
        return it->second;
    }
};

// A window placed twice would keep its last rectangle here, so counting has to be done on the
// vector. Reading a window that was not placed through operator[] adds a value-initialised pair
// rather than failing.
std::map<std::uint32_t, std::pair<Point, Size>> by_window(const std::vector<Placement>& placements) {
    std::map<std::uint32_t, std::pair<Point, Size>> out;
    for (const Placement& p : placements) out[p.window.index] = {p.layout_position(), p.bounds()};
    return out;
}

TEST(RelativePositions, ColumnsSitSideBySideAtTheirWidestWindow) {
    LayoutStrip strip = strip_of({single(1), single(2), stack({entry(3), entry(4)}), single(5)});
    // Heights of 10 are ignored for lone windows, which fill the 1,000. The stack starts at 800 +
    // 600 = 1400, and its widest window, 700, puts the next column at 2100. The width of -300
    // comes out as 300.
    Sizes sizes{{{1, {800, 10}}, {2, {600, 10}}, {3, {500, 300}}, {4, {700, 400}}, {5, {-300, 10}}}};
    auto placed = by_window(relative_positions(strip, 1000, true, sizes));
    EXPECT_EQ(placed[1], std::pair(Point{0, 0}, Size{800, 1000}));
    EXPECT_EQ(placed[2], std::pair(Point{800, 0}, Size{600, 1000}));
    // Stacked windows share the first one's width; the next column starts at the widest.
    EXPECT_EQ(placed[3], std::pair(Point{1400, 0}, Size{500, 300}));
    EXPECT_EQ(placed[4], std::pair(Point{1400, 300}, Size{500, 700}));
    EXPECT_EQ(placed[5], std::pair(Point{2100, 0}, Size{300, 1000}));
}

TEST(RelativePositions, StacksThatCannotKeepTheirHeightsSplitEvenly) {
    // 700, 200, 200 in 1,000: two kept rows would leave 150 each, so all share.
    LayoutStrip strip = strip_of({stack({entry(1), entry(2), entry(3)})});
    Sizes sizes{{{1, {500, 700}}, {2, {500, 200}}, {3, {500, 200}}}};
    auto placed = by_window(relative_positions(strip, 1000, true, sizes));
    EXPECT_EQ(placed[1], std::pair(Point{0, 0}, Size{500, 333}));
    EXPECT_EQ(placed[2], std::pair(Point{0, 333}, Size{500, 333}));
    EXPECT_EQ(placed[3], std::pair(Point{0, 666}, Size{500, 334}));
}

TEST(RelativePositions, TabsShareOneRectangleAndTabbedStacksMakeRoomForTheBar) {
    // The marked stack loses 28 points at the top, leaving 972, and its three windows share one
    // rectangle, including the plain row 3. The Tabs column keeps the full 1,000 although the flag
    // is true.
    LayoutStrip strip = strip_of({tabs({1, 2}), stack({entry(3), tab_entry({4, 5})})}, {3, 4, 5});
    Sizes sizes{{{1, {400, 50}}, {2, {400, 50}}, {3, {600, 300}}, {4, {600, 300}}, {5, {600, 300}}}};

    auto with_service = by_window(relative_positions(strip, 1000, true, sizes));
    EXPECT_EQ(with_service[1], with_service[2]);
    EXPECT_EQ(with_service[1], std::pair(Point{0, 0}, Size{400, 1000}));
    for (std::uint32_t w : {3u, 4u, 5u}) {
        EXPECT_EQ(with_service[w], std::pair(Point{400, 28}, Size{600, 972})) << w;
    }
    // With the flag false no room is made for the bar, but the marked stack still shares one
    // rectangle instead of splitting into rows.
    auto without_service = by_window(relative_positions(strip, 1000, false, sizes));
    EXPECT_EQ(without_service[4], std::pair(Point{400, 0}, Size{600, 1000}));
}

TEST(RelativePositions, VanishedWindowsTakeNoSpace) {
    LayoutStrip strip = strip_of({single(1), stack({entry(2), entry(3), entry(4)}), tabs({5, 6}), single(7)});
    // Windows 3 and 6 have no size. Row 2 keeps 300 and row 4 takes the remaining 700; the widest
    // remaining row, 250, moves the tabs to 100 + 250 = 350, and their 300 moves window 7 to 650.
    Sizes sizes{{{1, {100, 10}}, {2, {200, 300}}, {4, {250, 300}}, {5, {300, 10}}, {7, {50, 10}}}};
    auto placements = relative_positions(strip, 1000, true, sizes);
    auto placed = by_window(placements);
    EXPECT_EQ(placements.size(), 5u);  // 3 and 6 are gone
    EXPECT_EQ(placed[2], std::pair(Point{100, 0}, Size{200, 300}));
    EXPECT_EQ(placed[4], std::pair(Point{100, 300}, Size{200, 700}));
    EXPECT_EQ(placed[5].first, (Point{350, 0}));
    EXPECT_EQ(placed[7].first, (Point{650, 0}));
}

TEST(RelativePositions, FarColumnsSaturateInsteadOfWrapping) {
    LayoutStrip strip = strip_of({single(1), single(2), single(3)});
    // Two widths of 2,000,000,000 add up past INT32_MAX, so the third column must stop at that
    // limit. A wrapped sum would give a negative x and put it left of the others.
    Sizes sizes{{{1, {2'000'000'000, 10}}, {2, {2'000'000'000, 10}}, {3, {10, 10}}}};
    auto placed = by_window(relative_positions(strip, 1000, true, sizes));
    EXPECT_EQ(placed[2].first.x, 2'000'000'000);
    EXPECT_EQ(placed[3].first.x, INT32_MAX);
    EXPECT_GE(placed[3].second.width, 0);
}

}  // namespace
}  // namespace korvix_engine::layout
