// The edits of the strip model: collapse rules, tab groups, stacking and
// unstacking, and rebuilding strips from saved column descriptions.

#include <gtest/gtest.h>

#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;

TEST(StripRemoveWindow, StacksAndTabGroupsCollapseStepByStep) {
    // Marking the three rows as tabbed lets the test follow the set as well as the columns. Going
    // from two rows to one turns the stack into a Single, and the survivor's mark has to go with
    // it, because a marked window must be in a stack.
    LayoutStrip strip = strip_of({single(9), stack({entry(1), entry(2), entry(3)})}, {1, 2, 3});
    strip.remove_window(win(2));
    EXPECT_EQ(describe(strip), "9 | {1, 3}");
    EXPECT_FALSE(strip.tabbed_stacks().contains(win(2)));
    strip.remove_window(win(1));
    EXPECT_EQ(describe(strip), "9 | 3");
    EXPECT_TRUE(strip.tabbed_stacks().empty());  // the last row left the stack too
    strip.remove_window(win(3));
    EXPECT_EQ(describe(strip), "9");
    // Removing a window the strip does not hold changes nothing.
    strip.remove_window(win(42));
    EXPECT_EQ(describe(strip), "9");
}

TEST(StripRemoveWindow, TabGroupsShrinkDifferentlyInAndOutOfStacks) {
    // Outside a stack, [1 2] without 1 becomes the plain column 2. Inside a stack, [4 5] without 4
    // stays a group of one, so the row keeps its kind.
    LayoutStrip strip = strip_of({tabs({1, 2}), stack({entry(3), tab_entry({4, 5}), entry(6)})});
    strip.remove_window(win(1));
    strip.remove_window(win(4));
    EXPECT_EQ(describe(strip), "2 | {3, [5], 6}");
    // A one-window group becomes a Tabs column when its stack dissolves around it.
    strip.remove_window(win(3));
    strip.remove_window(win(6));
    EXPECT_EQ(describe(strip), "2 | [5]");
}

TEST(StripMoveColumn, ClampsTheTargetAndIgnoresABadSource) {
    LayoutStrip strip = strip_of({single(1), single(2), single(3), single(4)});
    // Target 10 is past the end, so the column goes last. The index counts positions after the
    // column is taken out: moving 3 to 1 lifts window 1 from the end and puts it behind 2. Source
    // 4 is one past the last column and is ignored.
    strip.move_column(0, 10);
    EXPECT_EQ(describe(strip), "2 | 3 | 4 | 1");
    strip.move_column(3, 1);
    EXPECT_EQ(describe(strip), "2 | 1 | 3 | 4");
    strip.move_column(4, 0);
    EXPECT_EQ(describe(strip), "2 | 1 | 3 | 4");
}

TEST(StripAddTab, NewTabsGoInFront) {
    LayoutStrip strip = strip_of({single(1), single(2), single(3)});
    // The added window leaves its own column and goes to the front of the target's group. The
    // target may already be in a group: adding 3 to window 1 in [2 1] gives [3 2 1]. In a stack
    // only the target's row becomes a group.
    ASSERT_TRUE(strip.add_tab(win(1), win(2)).ok());
    EXPECT_EQ(describe(strip), "[2 1] | 3");
    ASSERT_TRUE(strip.add_tab(win(1), win(3)).ok());
    EXPECT_EQ(describe(strip), "[3 2 1]");

    LayoutStrip stacked = strip_of({stack({entry(1), entry(2)}), single(4)});
    ASSERT_TRUE(stacked.add_tab(win(2), win(4)).ok());
    EXPECT_EQ(describe(stacked), "{1, [4 2]}");
}

TEST(StripAddTab, ARefusedCallLeavesTheStripAsItWas) {
    const struct {
        std::uint32_t target, added;
        core::EngineError::Kind kind;
    } cases[] = {
        {7, 2, core::EngineError::Kind::NotFound},      // no such target
        {2, 2, core::EngineError::Kind::InvalidInput},  // a window is no tab of itself
    };
    for (const auto& c : cases) {
        LayoutStrip strip = strip_of({single(1), stack({entry(2), entry(3)})});
        auto status = strip.add_tab(win(c.target), win(c.added));
        // The status must be a failure before its error is read, hence ASSERT here and EXPECT for
        // the checks after it.
        ASSERT_FALSE(status.ok()) << c.target;
        EXPECT_EQ(status.error().kind(), c.kind) << c.target;
        EXPECT_EQ(describe(strip), "1 | {2, 3}") << c.target;
    }
}

TEST(StripGroupAsTabs, GroupStandsWhereItsFirstMemberStood) {
    LayoutStrip strip = strip_of({single(0), single(1), single(2), single(3)});
    // The list gives the tab order and a repeat is dropped, so 3, 1, 3 becomes [3 1]. The place
    // comes from the member furthest left in the strip, window 1 in the second column, not from
    // the one listed first.
    strip.group_as_tabs({win(3), win(1), win(3)});
    EXPECT_EQ(describe(strip), "0 | [3 1] | 2");

    LayoutStrip other = strip_of({single(0)});
    // None of these windows is in the strip, so there is no place to inherit and the group goes to
    // the end.
    other.group_as_tabs({win(8), win(9)});
    EXPECT_EQ(describe(other), "0 | [8 9]");
    // One window makes a Single rather than a Tabs column, and an empty list inserts nothing.
    other.insert_tabs_at(0, {win(5)});
    EXPECT_EQ(describe(other), "5 | 0 | [8 9]");
    other.insert_tabs_at(0, {});
    EXPECT_EQ(describe(other), "5 | 0 | [8 9]");
}

TEST(StripInsertColumnAsIs, AColumnFromAnotherStripKeepsItsShape) {
    const struct {
        const char* what;
        StripColumn column;
        bool tabbed;
        std::size_t index;
        const char* after;
        // Marks are expected only when a stack is inserted with tabbed set; a Tabs column with the
        // flag set adds none. Index 9 is clamped to the end. In the fourth case window 2 first
        // leaves its old column, so it does not occur twice.
        WindowSet tabbed_after;
    } cases[] = {
        {"a stack stays a stack", stack({entry(4), tab_entry({5, 6})}), false, 1, "1 | {4, [5 6]} | 2", {}},
        {"shown as tabs it stays so", stack({entry(4), entry(5)}), true, 9, "1 | 2 | {4, 5}", {win(4), win(5)}},
        {"a tab group stays a group", tabs({4, 5}), true, 0, "[4 5] | 1 | 2", {}},
        {"a window the strip held moves in with it", stack({entry(2), entry(4)}), false, 1, "1 | {2, 4}", {}},
        {"a full-screen column arrives plain", StripColumn::fullscren(win(4)), false, 0, "4 | 1 | 2", {}},
    };
    for (const auto& c : cases) {
        LayoutStrip strip = strip_of({single(1), single(2)});
        strip.insert_column_as_is(c.index, c.column, c.tabbed);
        EXPECT_EQ(describe(strip), c.after) << c.what;
        EXPECT_EQ(strip.tabbed_stacks(), c.tabbed_after) << c.what;
    }
}

TEST(StripCanStack, ChecksNeighboursRowsAndTabbedStacks) {
    LayoutStrip strip = strip_of({single(1), stack({entry(2), entry(3), entry(4), entry(5)}), single(6),
                                  stack({entry(7), entry(8)})});
    struct Case {
        std::uint32_t window;
        Side side;
        // The limit is compared with the rows of both columns together, since a stack moves as a
        // whole: window 3 toward 1 is 4 + 1 = 5 rows, too many for 4. No limit means any count
        // fits.
        std::optional<std::size_t> limit;
        StackCheck expected;
    };
    const Case cases[] = {
        {1, Side::Previous, 5, StackCheck::NoNeighbour},
        {1, Side::Next, 5, StackCheck::Fits},        // 1 + 4 rows
        {6, Side::Previous, 5, StackCheck::Fits},
        {8, Side::Previous, 5, StackCheck::Fits},    // 2 + 1 rows
        {7, Side::Next, 5, StackCheck::NoNeighbour},
        {3, Side::Next, 5, StackCheck::Fits},
        {3, Side::Previous, 4, StackCheck::ColumnFull},
        {3, Side::Previous, std::nullopt, StackCheck::Fits},
        {42, Side::Next, 5, StackCheck::NoNeighbour},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip.can_stack(win(c.window), c.side, c.limit), c.expected) << "window " << c.window;
    }
    LayoutStrip two_rows = strip_of({stack({entry(1), entry(2)}), stack({entry(3), entry(4), entry(5), entry(6)})});
    // 2 + 4 rows exceed 5. Once the neighbour is shown as tabs its rows no longer share the
    // height, so the row limit is skipped and even a limit of 0 fits.
    EXPECT_EQ(two_rows.can_stack(win(1), Side::Next, 5), StackCheck::ColumnFull);
    ASSERT_EQ(two_rows.toggle_tabbed_stack(win(3)), true);
    EXPECT_EQ(two_rows.can_stack(win(1), Side::Next, 0), StackCheck::Fits);

    LayoutStrip full = LayoutStrip::fullscreen(1, win(1));
    EXPECT_EQ(full.can_stack(win(1), Side::Next, 5), StackCheck::NoNeighbour);
}

TEST(StripStack, WindowEndsAtTheBottomOfTheColumnItJoins) {
    LayoutStrip strip = strip_of({single(1), single(2), stack({entry(3), entry(4)})});
    // Stacking without a neighbour is a success that changes nothing, while an unknown window is
    // an error; callers can tell the two apart by the status.
    ASSERT_TRUE(strip.stack(win(2), Side::Next).ok());
    EXPECT_EQ(describe(strip), "1 | {3, 4, 2}");
    ASSERT_TRUE(strip.stack(win(1), Side::Previous).ok());  // nothing before it
    EXPECT_EQ(describe(strip), "1 | {3, 4, 2}");
    ASSERT_TRUE(strip.stack(win(3), Side::Next).ok());  // last column: nothing after it
    EXPECT_EQ(describe(strip), "1 | {3, 4, 2}");
    // Window 4 brings its whole column along: the rows 3, 4, 2 go below 1 in their old order.
    ASSERT_TRUE(strip.stack(win(4), Side::Previous).ok());
    EXPECT_EQ(describe(strip), "{1, 3, 4, 2}");
    EXPECT_FALSE(strip.stack(win(9), Side::Next).ok());
}

TEST(StripMergeIntoPrevious, KeepsRowsAndJoinsTabbedStacksAsTabs) {
    LayoutStrip strip = strip_of({tabs({1, 2}), stack({entry(3), entry(4)})});
    // The Tabs column on the left becomes one row of the new stack, [1 2], and the rows from the
    // right follow in order. Naming window 4 moves the row of 3 as well.
    ASSERT_TRUE(strip.merge_into_previous(win(4)).ok());
    EXPECT_EQ(describe(strip), "{[1 2], 3, 4}");

    // Joining a stack shown as tabs marks the newcomer too; otherwise one stack would be partly
    // marked.
    LayoutStrip tabbed = strip_of({stack({entry(1), entry(2)}), single(3)}, {1, 2});
    ASSERT_TRUE(tabbed.merge_into_previous(win(3)).ok());
    EXPECT_EQ(describe(tabbed), "{1, 2, 3}");
    EXPECT_TRUE(tabbed.tabbed_stacks().contains(win(3)));

    // A full-screen column is alone in its strip, so nothing merges into it.
    LayoutStrip full = LayoutStrip::fullscreen(1, win(1));
    ASSERT_TRUE(full.merge_into_previous(win(1)).ok());
    EXPECT_EQ(describe(full), "F1");
}

TEST(StripUnstack, WindowColumnFollowsTheRestOrPrecedesIt) {
    LayoutStrip strip = strip_of({single(7), single(8), stack({entry(1), entry(2)})}, {1, 2});
    // The rest of the stack keeps its place and the window lands after it: 2, then 1.
    // unstack_to_side with Previous puts the window first instead. Both marks go, because neither
    // window is in a stack any more.
    ASSERT_TRUE(strip.unstack(win(1)).ok());
    EXPECT_EQ(describe(strip), "7 | 8 | 2 | 1");
    EXPECT_TRUE(strip.tabbed_stacks().empty());

    LayoutStrip side = strip_of({single(7), single(8), stack({entry(1), entry(2)})});
    ASSERT_TRUE(side.unstack_to_side(win(1), Side::Previous).ok());
    EXPECT_EQ(describe(side), "7 | 8 | 1 | 2");

    LayoutStrip three = strip_of({stack({entry(1), tab_entry({2, 3}), entry(4)})});
    // Unstacking takes the whole row, so window 3 leaves with its group as a Tabs column [2 3],
    // and the two remaining rows stay a stack.
    ASSERT_TRUE(three.unstack(win(3)).ok());
    EXPECT_EQ(describe(three), "{1, 4} | [2 3]");

    // Not a stack: success, nothing changes; previous side does not swap either.
    LayoutStrip plain = strip_of({single(1), single(2)});
    ASSERT_TRUE(plain.unstack(win(2)).ok());
    ASSERT_TRUE(plain.unstack_to_side(win(2), Side::Previous).ok());
    EXPECT_EQ(describe(plain), "1 | 2");
    EXPECT_FALSE(plain.unstack(win(9)).ok());
}

TEST(StripToggleTabbedStack, SwitchesTheWholeStackAndRestoresTheSet) {
    LayoutStrip strip = strip_of({stack({entry(1), tab_entry({2, 3})}), tabs({4, 5})});
    // The result is the new state: true when the stack is now shown as tabs, false when it no
    // longer is, nullopt when the window is in no stack. A window inside a tab group stands for
    // the whole stack, so 2 marks 1 and 3 as well.
    EXPECT_EQ(strip.toggle_tabbed_stack(win(2)), true);
    EXPECT_EQ(strip.tabbed_stacks(), (WindowSet{win(1), win(2), win(3)}));
    EXPECT_EQ(strip.toggle_tabbed_stack(win(1)), false);
    EXPECT_TRUE(strip.tabbed_stacks().empty());
    EXPECT_EQ(strip.toggle_tabbed_stack(win(4)), std::nullopt);
    EXPECT_EQ(strip.toggle_tabbed_stack(win(9)), std::nullopt);
}

TEST(StripAppendColumns, RebuildsSavedColumnsKeepingTabOrder) {
    LayoutStrip strip;
    // The last column names window 8 again, this time as Fullscren. The strip still ends with one
    // plain 8, so neither a duplicate nor a full-screen column among others comes out.
    strip.append_columns({stack({entry(1), tab_entry({2, 3}), entry(4)}), tabs({5, 6, 7}), single(8),
                          StripColumn::fullscren(win(8))});
    // Tab groups come back in their saved order, so saving and restoring
    // does not reorder them.
    EXPECT_EQ(describe(strip), "{1, [2 3], 4} | [5 6 7] | 8");

    EXPECT_EQ(strip.append_tab_group({}), std::nullopt);
    // Returns the first window of the group, or nullopt for an empty list. The repeated 9 counts
    // once.
    EXPECT_EQ(strip.append_tab_group({win(9), win(9), win(10)}), win(9));
    EXPECT_EQ(describe(strip), "{1, [2 3], 4} | [5 6 7] | 8 | [9 10]");
}

TEST(StripAppendColumns, WindowsAlreadyPresentAreMergedFromWhereTheyStand) {
    LayoutStrip strip = strip_of({single(1), single(2)});
    // Window 3 is new and becomes a column at the end. Window 2 is already present, so it joins
    // the column before the place where it stands, window 1, and not the row of 3.
    strip.append_columns({stack({entry(3), entry(2)})});
    EXPECT_EQ(describe(strip), "{1, 2} | 3");
}

TEST(StripReplaceColumns, RefusesColumnsThatBreakAnInvariantAndChangesNothing) {
    const struct {
        const char* what;
        std::vector<StripColumn> columns;
        std::vector<std::uint32_t> tabbed;
    } cases[] = {
        {"a stack of one row", {stack({entry(4)})}, {}},
        {"an empty tab group in a stack", {stack({entry(4), tab_entry({})})}, {}},
        {"an empty Tabs column", {tabs({})}, {}},
        {"a full-screen column among others", {StripColumn::fullscren(win(4)), single(5)}, {}},
        {"a window in two columns", {single(4), tabs({5, 4})}, {}},
        {"a window twice in one stack", {stack({entry(4), tab_entry({5, 4})})}, {}},
        {"a tabbed window outside a stack", {stack({entry(4), entry(5)}), single(6)}, {4, 5, 6}},
        {"a tabbed window the strip lacks", {stack({entry(4), entry(5)})}, {4, 9}},
    };
    for (const auto& c : cases) {
        LayoutStrip strip = strip_of({single(1), stack({entry(2), entry(3)})}, {2, 3});
        // A full copy is compared with ==, which would also notice a changed mark that describe
        // does not print.
        const LayoutStrip before = strip;
        WindowSet tabbed;
        for (auto w : c.tabbed) tabbed.insert(win(w));
        const StripStatus status = strip.replace_columns(c.columns, tabbed);
        ASSERT_FALSE(status.ok()) << c.what;
        EXPECT_EQ(status.error().kind(), core::EngineError::Kind::InvalidInput) << c.what;
        EXPECT_TRUE(strip == before) << c.what << ": " << describe(strip);
    }

    LayoutStrip strip = strip_of({single(1), stack({entry(2), entry(3)})}, {2, 3});
    // Success replaces the old content and marks outright: 2 and 3 lose theirs and the new window
    // 5 is accepted. A group of one inside a stack passes, and so does a stack with only one of
    // its windows marked.
    ASSERT_TRUE(strip.replace_columns({tabs({3, 2}), stack({entry(1), tab_entry({5})})}, {win(1)}).ok());
    EXPECT_EQ(describe(strip), "[3 2] | {1, [5]}");
    EXPECT_EQ(strip.tabbed_stacks(), WindowSet{win(1)});
}

TEST(StripInsertWindowAt, AWindowAlreadyInTheStripMovesInsteadOfOccurringTwice) {
    const struct {
        std::size_t index;
        std::uint32_t window;
        const char* after;
    } cases[] = {
        {0, 3, "3 | {1, 2} | 4"},
        {1, 9, "{1, 2} | 9 | 3 | 4"},
        {9, 1, "2 | 3 | 4 | 1"},  // out of a stack, which dissolves
        {1, 4, "{1, 2} | 4 | 3"},  // the index counts the columns left
    };
    for (const auto& c : cases) {
        LayoutStrip strip = strip_of({stack({entry(1), entry(2)}), single(3), single(4)});
        strip.insert_window_at(c.index, win(c.window));
        EXPECT_EQ(describe(strip), c.after) << c.window << " at " << c.index;
    }
}

TEST(StripBringTabToFront, MovesAWindowFirstInItsOwnGroupOnly) {
    const struct {
        std::uint32_t window;
        bool moved;
        const char* after;
    } cases[] = {
        {2, true, "[2 1] | {3, [5 4]} | 6"},
        {4, true, "[1 2] | {3, [4 5]} | 6"},
        {1, false, "[1 2] | {3, [5 4]} | 6"},  // already in front
        {3, false, "[1 2] | {3, [5 4]} | 6"},  // a plain stack row
        {6, false, "[1 2] | {3, [5 4]} | 6"},
        {9, false, "[1 2] | {3, [5 4]} | 6"},
    };
    for (const auto& c : cases) {
        LayoutStrip strip = strip_of({tabs({1, 2}), stack({entry(3), tab_entry({5, 4})}), single(6)});
        EXPECT_EQ(strip.bring_tab_to_front(win(c.window)), c.moved) << c.window;
        EXPECT_EQ(describe(strip), c.after) << c.window;
    }
}

TEST(StripSwapRows, SwapsTwoRowsOfOneStackOrRefusesWithoutChange) {
    LayoutStrip strip = strip_of({stack({entry(1), tab_entry({2, 3}), entry(4)}), single(5)}, {1, 2, 3, 4});
    // Window 3 stands for its whole row, so the group [2 3] changes places with 4 and keeps its
    // inner order. The marks belong to windows, not rows, and stay at four.
    ASSERT_TRUE(strip.swap_rows(win(3), win(4)).ok());
    EXPECT_EQ(describe(strip), "{1, 4, [2 3]} | 5");
    EXPECT_EQ(strip.tabbed_stacks().size(), 4u);

    const std::pair<std::uint32_t, std::uint32_t> refused[] = {
        {2, 3},  // one row
        {1, 5},  // another column
        {5, 1},  // not a stack
        {9, 1},  // not in the strip
        {1, 9},
    };
    for (auto [window, other] : refused) {
        // The copy is taken anew for each pair, so a change is reported for the pair that caused
        // it.
        const LayoutStrip before = strip;
        EXPECT_FALSE(strip.swap_rows(win(window), win(other)).ok()) << window << " " << other;
        EXPECT_TRUE(strip == before) << window << " " << other;
    }
}

TEST(StripTakeColumnsFrom, MovesColumnsWithTheirTabbedMarksAndKeepsWindowsWhereTheyAre) {
    LayoutStrip strip = strip_of({single(1), tabs({2, 3})});
    // Windows 3 and 2 are already in the receiving strip and stay there. The column of 3 therefore
    // adds nothing, and [6 2] arrives as a plain 6. The source still ends up empty, including the
    // windows that were not moved.
    LayoutStrip row = strip_of({stack({entry(4), entry(5)}), single(3), tabs({6, 2})}, {4, 5});
    ASSERT_TRUE(strip.take_columns_from(row).ok());
    EXPECT_EQ(describe(strip), "1 | [2 3] | {4, 5} | 6");
    EXPECT_EQ(strip.tabbed_stacks(), (WindowSet{win(4), win(5)}));
    EXPECT_TRUE(row.columns().empty());
    EXPECT_TRUE(row.tabbed_stacks().empty());

    // A full-screen strip shares with no one; an empty strip takes one whole.
    LayoutStrip full = LayoutStrip::fullscreen(2, win(7));
    LayoutStrip more = strip_of({single(8)});
    EXPECT_FALSE(full.take_columns_from(more).ok());
    EXPECT_FALSE(more.take_columns_from(full).ok());
    EXPECT_EQ(describe(full), "F7");
    EXPECT_EQ(describe(more), "8");
    LayoutStrip empty = LayoutStrip::for_space(3);
    ASSERT_TRUE(empty.take_columns_from(full).ok());
    EXPECT_EQ(describe(empty), "F7");
    EXPECT_TRUE(full.columns().empty());
}

TEST(StripFullScreen, AWindowJoiningAFullScreenStripEndsItsFullScreen) {
    const struct {
        const char* what;
        // Lambdas without captures convert to this plain function pointer, so the table can hold a
        // different edit per row. Edits that return a value discard it with a void cast; the check
        // is on the strip.
        void (*edit)(LayoutStrip&);
        const char* after;
    } cases[] = {
        {"append_window", [](LayoutStrip& s) { s.append_window(win(2)); }, "1 | 2"},
        {"insert_window_at", [](LayoutStrip& s) { s.insert_window_at(0, win(2)); }, "2 | 1"},
        {"insert_tabs_at", [](LayoutStrip& s) { s.insert_tabs_at(1, {win(2), win(3)}); }, "1 | [2 3]"},
        {"append_tab_group", [](LayoutStrip& s) { (void)s.append_tab_group({win(2), win(3)}); }, "1 | [2 3]"},
        {"append_columns", [](LayoutStrip& s) { s.append_columns({stack({entry(2), entry(3)})}); }, "1 | {2, 3}"},
        {"add_tab", [](LayoutStrip& s) { (void)s.add_tab(win(1), win(2)); }, "[2 1]"},
    };
    for (const auto& c : cases) {
        // A fresh full-screen strip per row is needed because a successful edit ends the
        // full-screen state. Window 1 must stay as an ordinary window, not be replaced by the
        // newcomer.
        LayoutStrip strip = LayoutStrip::fullscreen(1, win(1));
        c.edit(strip);
        EXPECT_EQ(describe(strip), c.after) << c.what;
        EXPECT_FALSE(strip.is_fullscreen()) << c.what;
    }
}

TEST(StripColumnFromStackEntries, BuildsTheSmallestColumn) {
    // No entries give no column, one plain entry a Single, one group a Tabs column; a Stack needs
    // two entries. This keeps the rule that a stack has at least two rows.
    EXPECT_EQ(StripColumn::from_stack_entries({}), std::nullopt);
    EXPECT_EQ(StripColumn::from_stack_entries({entry(1)}), StripColumn::single(win(1)));
    EXPECT_EQ(StripColumn::from_stack_entries({tab_entry({1, 2})}), tabs({1, 2}));
    EXPECT_EQ(StripColumn::from_stack_entries({entry(1), entry(2)}), stack({entry(1), entry(2)}));
}

TEST(OtherStackRow, IsTheRowBelowOrAboveTheBottomOne) {
    struct Case {
        std::size_t row, count;
        std::optional<std::size_t> expected;
    };
    // The row below is chosen, and the bottom row falls back to the one above: row 2 of 3 gives 1.
    // A stack of fewer than two rows has no other row, and a row at or past the count gives
    // nullopt.
    const Case cases[] = {
        {0, 2, 1}, {1, 2, 0}, {0, 3, 1}, {1, 3, 2}, {2, 3, 1},
        {0, 1, std::nullopt}, {0, 0, std::nullopt}, {3, 3, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(other_stack_row(c.row, c.count), c.expected) << c.row << " of " << c.count;
}

TEST(StripColumnHelpers, RowsEntriesGroupsAndSets) {
    std::vector<StackEntry> entries{entry(1), tab_entry({2, 3})};
    // A row is found through any window of its group, so window 3 gives row 1, counted from zero.
    // stack_entry_of returns the entry together with that index.
    EXPECT_EQ(stack_row_of(entries, win(3)), 1u);
    EXPECT_EQ(stack_row_of(entries, win(9)), std::nullopt);
    auto found = stack_entry_of(entries, win(2));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first, 1u);
    EXPECT_EQ(found->second, tab_entry({2, 3}));

    LayoutStrip strip = strip_of({tabs({4, 5}), stack({entry(1), tab_entry({2, 3})}), stack({entry(6), tab_entry({7})})});
    EXPECT_EQ(tab_group_of(strip.columns(), win(5)), (std::vector<Entity>{win(4), win(5)}));
    EXPECT_EQ(tab_group_of(strip.columns(), win(3)), (std::vector<Entity>{win(2), win(3)}));
    // Window 7 is stored in a group, but a group of one has no other tab to switch to and is
    // reported like a plain row.
    EXPECT_EQ(tab_group_of(strip.columns(), win(7)), std::nullopt);  // a group of one
    EXPECT_EQ(tab_group_of(strip.columns(), win(1)), std::nullopt);
    // The set lookup reaches into tab groups inside stacks: 7 is found there, while 70 is in no
    // column.
    EXPECT_TRUE(any_column_in_set(strip.columns(), {win(7)}));
    EXPECT_FALSE(any_column_in_set(strip.columns(), {win(70)}));
}

}  // namespace
}  // namespace korvix_engine::layout
