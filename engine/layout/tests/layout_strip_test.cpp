// Reads of the strip model: lookups with their exact error texts, heads,
// windows and neighbours across stacks of different heights.

#include <gtest/gtest.h>

#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;

// Builds small strips with the fixture helpers and reads them back through lookups, head and
// window lists, neighbours and clones. Lookups that can fail return a result whose kind and exact
// text are compared, so rewording a message breaks these tests. Neighbour searches report absence
// as nullopt instead. Where a whole strip is compared, describe() turns it into text, with columns
// parted by bars and stacks in braces.
TEST(LayoutStripReads, GetFirstLastReportAbsenceWithTheirMessages) {
    LayoutStrip strip = strip_of({single(1), single(2), single(3)});
    // Indices start at 0, so 3 is the first one past the end of three columns.
    auto out_of_range = strip.get(3);
    ASSERT_FALSE(out_of_range.ok());
    EXPECT_EQ(out_of_range.error().kind(), core::EngineError::Kind::InvalidInput);
    EXPECT_EQ(out_of_range.error().display(),
              "Invalid input: korvix_engine::ecs::layout::LayoutStrip::get: 3 out of bounds");

    // A copy: changing it leaves the strip alone.
    auto copy = strip.get(2);
    ASSERT_TRUE(copy.ok());
    *copy = StripColumn::single(win(99));
    EXPECT_EQ(describe(strip), "1 | 2 | 3");

    LayoutStrip empty;
    EXPECT_EQ(empty.first().error().display(),
              "Not found: korvix_engine::ecs::layout::LayoutStrip::first: can not find first element.");
    // message() is the bare text, while display() puts the kind in front, as in "Not found: "
    // above.
    EXPECT_EQ(empty.last().error().message(),
              "korvix_engine::ecs::layout::LayoutStrip::last: can not find last element.");

    LayoutStrip one = strip_of({single(4)});
    EXPECT_EQ(*one.first(), StripColumn::single(win(4)));
    EXPECT_EQ(*one.last(), StripColumn::single(win(4)));
}

TEST(LayoutStripReads, IndexOfFindsTabsInsideStacksAndNamesMissingWindows) {
    LayoutStrip strip = strip_of({single(1), stack({entry(2), tab_entry({3, 4})})});
    // The result is the column index, not the row: window 4 sits in a tab entry inside the stack,
    // and the stack is column 1.
    EXPECT_EQ(*strip.index_of(win(4)), 1u);
    EXPECT_TRUE(strip.contains(win(3)));
    EXPECT_FALSE(strip.contains(win(9)));
    // Both numbers of the entity appear in the message as 9v2, so the text tells apart entities
    // that share an index.
    auto missing = strip.index_of(Entity{9, 2});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().kind(), core::EngineError::Kind::NotFound);
    EXPECT_EQ(missing.error().message(),
              "korvix_engine::ecs::layout::LayoutStrip::index_of: can not find window 9v2 in the current pane.");
}

TEST(LayoutStripReads, IsTabbedLooksAtTheWindowsOwnGroupOnly) {
    // The second argument marks 3, 4 and 5 as a tabbed stack, which is_tabbed must not mistake for
    // a tab group.
    LayoutStrip strip = strip_of({tabs({1, 2}), stack({entry(3), tab_entry({4, 5})}), single(6)}, {3, 4, 5});
    EXPECT_TRUE(strip.is_tabbed(win(1)));
    EXPECT_TRUE(strip.is_tabbed(win(5)));
    EXPECT_FALSE(strip.is_tabbed(win(3)));  // listed as tabbed stack, but a Single entry
    EXPECT_FALSE(strip.is_tabbed(win(6)));
    // An unknown window is simply not tabbed; no error is raised.
    EXPECT_FALSE(strip.is_tabbed(win(9)));
}

TEST(LayoutStripReads, HeadsAndAllWindowsFollowColumnOrder) {
    LayoutStrip strip = strip_of({single(1), stack({tab_entry({2, 3}), entry(4)}), tabs({5, 6})});
    // A column's head is the first window of its top entry, so a tab entry on top of a stack
    // supplies 2.
    EXPECT_EQ(ids(strip.column_heads()), (std::vector<std::uint32_t>{1, 2, 5}));
    // Order runs by column, then by row, then by tab within a group.
    EXPECT_EQ(ids(strip.all_windows()), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(LayoutStripReads, NeighboursKeepTheRowOrLandOnTheLastRow) {
    // A tab group takes one row however many windows it has: row 2 of the second column and row 0
    // of the last both lead to window 6.
    LayoutStrip strip = strip_of({stack({entry(1), entry(2)}), stack({entry(3), entry(4), entry(5)}),
                                  tabs({6, 7}), single(8)});
    EXPECT_EQ(strip.left_neighbour(win(5)), win(2));  // row 2 onto a two-row stack: its row 1
    EXPECT_EQ(strip.left_neighbour(win(4)), win(2));
    EXPECT_EQ(strip.right_neighbour(win(1)), win(3));
    EXPECT_EQ(strip.right_neighbour(win(5)), win(6));  // into a tab group: its first window
    EXPECT_EQ(strip.left_neighbour(win(8)), win(6));
    EXPECT_EQ(strip.right_neighbour(win(8)), std::nullopt);
    EXPECT_EQ(strip.left_neighbour(win(1)), std::nullopt);
    EXPECT_EQ(strip.left_neighbour(win(42)), std::nullopt);
}

TEST(LayoutStripReads, FullscreenStripHoldsOneFullscrenColumn) {
    LayoutStrip strip = LayoutStrip::fullscreen(55, win(3));
    EXPECT_EQ(strip.id, 55u);
    EXPECT_EQ(strip.virtual_index, 0u);
    EXPECT_FALSE(strip.fixed.has_value());
    // Stops the test here on a wrong count, since columns()[0] is read next.
    ASSERT_EQ(strip.columns().size(), 1u);
    EXPECT_EQ(strip.columns()[0].kind(), ColumnKind::Fullscren);
    EXPECT_TRUE(strip.contains(win(3)));
    EXPECT_EQ(*strip.index_of(win(3)), 0u);
}

TEST(LayoutStripReads, CloneIsIndependent) {
    LayoutStrip strip = strip_of({stack({entry(1), entry(2)})}, {1, 2});
    strip.fixed = FixedState{};
    strip.fixed->focus = win(1);
    LayoutStrip copy = strip.clone();
    // Removing from the copy touches both its columns and its tabbed list; the checks below need
    // the original to keep 1 and 2 in each.
    copy.remove_window(win(1));
    copy.fixed->focus.reset();
    EXPECT_EQ(describe(strip), "{1, 2}");
    EXPECT_EQ(strip.tabbed_stacks().size(), 2u);
    EXPECT_EQ(strip.fixed->focus, win(1));
}

TEST(StackRowLimit, IsTheCrossExtentOverTwoHundred) {
    // Whole rows only: 1055 / 200 gives 5.
    EXPECT_EQ(stack_row_limit(1055), 5u);
    EXPECT_EQ(stack_row_limit(1200), 6u);
    EXPECT_EQ(stack_row_limit(199), 0u);
    // A negative extent gives 0. Converting -2 to an unsigned count would give a huge limit
    // instead.
    EXPECT_EQ(stack_row_limit(-400), 0u);
}

}  // namespace
}  // namespace korvix_engine::layout
