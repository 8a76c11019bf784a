// Row commands over a Space's rows, the row a window is sent to, unique row
// numbers, where a sent window joins its row, and where a shown row goes.

#include <gtest/gtest.h>

#include <vector>

#include "engine/layout/virtual_rows.h"

namespace korvix_engine::layout {
namespace {

using types::Direction;
using RowList = std::vector<std::uint32_t>;
using Kind = RowChoice::Kind;

// The place is an index into the sorted list and the number is the row's own, so they part as soon
// as there is a gap: in {0, 4, 9} place 1 is number 4.
RowChoice row_shown(std::size_t place, std::uint32_t number) { return {Kind::Show, place, number}; }
// The position has to be 0 here, because RowChoice equality compares it for a created row too.
RowChoice row_made(std::uint32_t number) { return {Kind::Create, 0, number}; }

// Each case gives the row in use as a place in the list, not as a row number. An expected value of
// {} is a default RowChoice, whose kind is None, so those cases check that the command leaves the
// rows alone.
TEST(RowCommands, StepsThroughTheRowsAndMakesOnePastTheLastWhenAsked) {
    struct Case {
        const char* name;
        Direction direction;
        RowList rows;
        std::size_t current;
        bool columns;
        bool automatic;
        RowChoice expected;
    };
    // A new row is numbered from the number of the row in use, not from the list's length: with
    // {0, 4} and place 1 in use the result is 4 + 1 = 5, not 2.
    const Case cases[] = {
        {"north from the middle", Direction::north(), {0, 1, 2}, 1, true, false, row_shown(0, 0)},
        {"first from the middle", Direction::first(), {0, 1, 2}, 1, true, false, row_shown(0, 0)},
        {"north on the first row", Direction::north(), {0, 1, 2}, 0, true, false, {}},
        {"west is north", Direction::west(), {0, 4, 9}, 2, true, false, row_shown(1, 4)},
        {"south", Direction::south(), {0, 4, 9}, 0, false, false, row_shown(1, 4)},
        {"last", Direction::last(), {0, 4, 9}, 0, false, false, row_shown(2, 9)},
        {"last on the last", Direction::last(), {0, 4, 9}, 2, false, false, {}},
        {"south on the last, option on, row in use holds windows", Direction::south(), {0, 4}, 1, true, true,
         row_made(5)},
        {"east past the last is the same", Direction::east(), {0}, 0, true, true, row_made(1)},
        {"south on the last, row in use empty", Direction::south(), {0, 4}, 1, false, true, {}},
        {"south on the last, option off", Direction::south(), {0, 4}, 1, true, false, {}},
        {"nth does nothing", Direction::nth(1), {0, 1, 2}, 0, true, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(step_row(c.direction, c.rows, c.current, c.columns, c.automatic), c.expected) << c.name;
}

// A number is looked up among the row numbers, so an absent one is created exactly as asked, while
// a present one yields its place in the list.
TEST(RowCommands, NumberedRowsAreShownOrMadeWithThatNumber) {
    EXPECT_EQ(numbered_row(4, RowList{0, 1}, 0), row_made(4)) << "row 5 for the user, not row 3";
    EXPECT_EQ(numbered_row(1, RowList{0, 1}, 0), row_shown(1, 1));
    EXPECT_EQ(numbered_row(1, RowList{0, 1}, 1), RowChoice{}) << "already in use";
    // The gap from 1 to 6 is not filled: the new number is the highest, 7, plus one.
    EXPECT_EQ(added_row(RowList{0, 7}), row_made(8));
    EXPECT_EQ(added_row(RowList{}), row_made(0));
}

// The expected value is a row number, not a place, and it need not be in the list: the caller may
// be told to send a window to a row that does not exist yet.
TEST(RowMoves, TheRowAWindowIsSentTo) {
    struct Case {
        const char* name;
        Direction direction;
        RowList rows;
        std::size_t current;
        std::size_t columns;
        bool automatic;
        std::optional<std::uint32_t> expected;
    };
    // The two cases on {0, 3} show what the option changes: with it on, down goes to the next
    // listed row, 3; with it off, to 0 + 1 = 1, which no row has yet.
    const Case cases[] = {
        {"up", Direction::north(), {0, 1}, 1, 1, false, 0u},
        {"up from the first row", Direction::north(), {0, 1}, 0, 3, false, std::nullopt},
        {"down from a row of one column", Direction::south(), {0, 1}, 0, 1, true, std::nullopt},
        {"down from the last row, option off", Direction::south(), {0, 1}, 1, 2, false, 2u},
        {"down from the last row, option on", Direction::south(), {0, 1}, 1, 2, true, 2u},
        {"down to the next row, option on", Direction::south(), {0, 3}, 0, 2, true, 3u},
        {"down to the number after, option off", Direction::south(), {0, 3}, 0, 2, false, 1u},
        {"first", Direction::first(), {0, 3}, 1, 1, false, 0u},
        {"first from the first", Direction::first(), {0, 3}, 0, 1, false, std::nullopt},
        {"last", Direction::last(), {0, 3, 5}, 0, 1, false, 5u},
        {"last from the last", Direction::last(), {0, 3, 5}, 2, 1, false, std::nullopt},
        {"nth", Direction::nth(2), {0, 3, 5}, 0, 4, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_move_target(c.direction, c.rows, c.current, c.columns, c.automatic), c.expected) << c.name;
    // Sending to the row already in use gives no target; any other number comes back unchanged,
    // with no list to check it against.
    EXPECT_EQ(numbered_move_target(2, 2), std::nullopt);
    EXPECT_EQ(numbered_move_target(5, 0), 5u);
}

// Each expected pair is the place in the input, then its new number. Rows that keep their number
// are left out, so a list of unique numbers gives an empty answer.
TEST(RowNumbers, DuplicatesTakeTheSmallestFreeNumber) {
    using Renumbered = std::vector<std::pair<std::size_t, std::uint32_t>>;
    struct Case {
        const char* name;
        RowList numbers;
        Renumbered expected;
    };
    // In {1, 1, 1, 4} the numbers 1 and 4 are in use, so place 1 takes 0 and place 2 takes 2,
    // since 1 is skipped. In {0, 2, 2, 1} everything up to 2 is in use, so place 2 gets 3.
    const Case cases[] = {
        {"unique", {3, 0, 1}, {}},
        {"two rows numbered 2: the first keeps it", {2, 2}, {{1, 0}}},
        {"0 taken", {0, 2, 2, 1}, {{2, 3}}},
        {"several duplicates in list order", {1, 1, 1, 4}, {{1, 0}, {2, 2}}},
    };
    for (const Case& c : cases) EXPECT_EQ(renumber_duplicate_rows(c.numbers), c.expected) << c.name;
}

TEST(RowInsertionPoint, TheNearestBoundaryTiesGoingToTheEnd) {
    const std::vector<std::int32_t> starts{0, 600, 1200};
    struct Case {
        const char* name;
        std::int32_t origin;
        std::vector<std::int32_t> starts;
        std::int32_t end;
        std::int32_t x;
        RowInsertion expected;
    };
    // Column starts and the end are offsets inside the row, while x is on the same scale as the
    // origin. For the row scrolled left, -600 + 600 = 0 is 10 away from x = 10, so the column at
    // 600 wins.
    const Case cases[] = {
        {"before the column at 600", 0, starts, 1800, 800, {1, 600}},
        {"the end", 0, starts, 1800, 1700, {3, 1800}},
        {"the first column", 0, starts, 1800, -50, {0, 0}},
        {"a row scrolled left", -600, starts, 1800, 10, {1, 600}},
        {"a tie between two columns goes to the earlier", 0, starts, 1800, 300, {0, 0}},
        {"a tie with the end goes to the end", 0, {0}, 1000, 500, {1, 1000}},
        {"an empty row", 40, {}, 0, 900, {0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(nearest_row_boundary(c.origin, c.starts, c.end, c.x), c.expected) << c.name;
}

TEST(HiddenRows, TheHeadNearestTheCentreIsRemembered) {
    using Span = std::optional<std::pair<std::int32_t, std::int32_t>>;
    // The known centres are 200, 700 and 1100. From 864 they lie 664, 164 and 236 away, so place 1
    // wins. The unknown head still holds place 2, which is why the last one answers as 3.
    const std::vector<Span> heads{Span{{0, 400}}, Span{{500, 900}}, std::nullopt, Span{{1000, 1200}}};
    EXPECT_EQ(head_nearest_centre(heads, 864), 1u);
    EXPECT_EQ(head_nearest_centre(heads, 1400), 3u);
    EXPECT_EQ(head_nearest_centre(std::vector<Span>{Span{{0, 400}}, Span{{600, 1000}}}, 500), 0u) << "a tie: the left";
    EXPECT_EQ(head_nearest_centre(std::vector<Span>{std::nullopt}, 0), std::nullopt);
}

TEST(HiddenRows, AShownRowMovesOnlyAsFarAsTheFocusedWindowNeeds) {
    // The corners are min and max, so the area is 1728 wide and 1080 high and starts at y = 37.
    const Rect usable{{0, 37}, {1728, 1117}};
    struct Case {
        const char* name;
        Point saved;
        Point offset;
        Size size;
        Point expected;
    };
    // Sticking out right: the window is at -300 + 1300 = 1000, but may start no further than 1728
    // - 800 = 928, so the row goes to 928 - 1300 = -372. With a height of 1200 the limits are 1117
    // - 1200 = -83 and 37, and a saved y of 500 comes down to 37.
    const Case cases[] = {
        {"inside already", {-300, 37}, {600, 0}, {800, 1000}, {-300, 37}},
        {"sticking out right", {-300, 37}, {1300, 0}, {800, 1000}, {-372, 37}},
        {"sticking out left", {-900, 37}, {600, 0}, {800, 1000}, {-600, 37}},
        {"taller than the area keeps between the limits", {0, 37}, {0, 0}, {800, 1200}, {0, 37}},
        {"taller and far down clamps to the lower limit", {0, 500}, {0, 0}, {800, 1200}, {0, 37}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown_row_origin(c.saved, c.offset, c.size, usable), c.expected) << c.name;
}

}  // namespace
}  // namespace korvix_engine::layout
