// Strips following their display: moved by the change of its usable corner,
// placed at the corner when new to it, parked rows at the lower-right; and the
// rules that settle an orphaned strip.

#include <gtest/gtest.h>

#include <limits>

#include "engine/layout/strip_relocation.h"

namespace korvix_engine::layout {
namespace {

// Checks relocate_strip and orphan_rule, two functions whose results depend on their arguments
// alone, against tables. A relocation case gives a placement and the display's old usable corner,
// or none if the strip is new to the display, and compares the whole resulting placement. An
// orphan case gives four facts and expects one rule.
TEST(RelocateStrip, FollowsTheDisplayOrTakesItsCorner) {
    const Point top_left{1728, 37}, lower_right{3648, 1117};
    struct Case {
        const char* name;
        StripPlacement strip;
        std::optional<Point> old_top_left;
        StripPlacement expected;
    };
    // The shift is the new corner minus the old one: from (0, 37) to (1728, 37) it is 1728 across,
    // so −400 becomes 1328. A hidden row ignores the shift for its position and waits 10 points
    // inside the lower-right corner, at (3638, 1107); only the place it returns to shifts, from
    // −200 to 1528.
    const Case cases[] = {
        {"shifted with the display, scroll offset kept",
         {{-400, 40}, std::nullopt, std::nullopt},
         Point{0, 37},
         {{1328, 40}, std::nullopt, std::nullopt}},
        {"a pending move shifts too",
         {{-400, 40}, std::nullopt, Point{-100, 40}},
         Point{0, 37},
         {{1328, 40}, std::nullopt, Point{1628, 40}}},
        {"new to the display: its corner, offset dropped",
         {{-400, 40}, std::nullopt, Point{-100, 40}},
         std::nullopt,
         {top_left, std::nullopt, top_left}},
        {"a notch taller than the menu bar moves it down",
         {{1728, 37}, std::nullopt, std::nullopt},
         Point{1728, 32},
         {{1728, 42}, std::nullopt, std::nullopt}},
        {"a hidden row stays parked and keeps where it returns to, shifted",
         {{900, 900}, Point{-200, 37}, Point{5, 5}},
         Point{0, 37},
         {{3638, 1107}, Point{1528, 37}, Point{3638, 1107}}},
        {"a hidden row new to the display returns to its corner",
         {{900, 900}, Point{-200, 37}, std::nullopt},
         std::nullopt,
         {{3638, 1107}, top_left, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(relocate_strip(c.strip, c.old_top_left, top_left, lower_right), c.expected) << c.name;
}

TEST(RelocateStrip, SaturatesInsteadOfWrapping) {
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    const StripPlacement far{{max - 5, 0}, std::nullopt, std::nullopt};
    // max − 5 + 100 does not fit in 32 bits and stops at max; the 10 points taken off the minimum
    // below stop at the minimum likewise.
    EXPECT_EQ(relocate_strip(far, Point{0, 0}, {100, 0}, {200, 200}).position.x, max);
    EXPECT_EQ(parked_row_origin({std::numeric_limits<std::int32_t>::min(), 0}).x, std::numeric_limits<std::int32_t>::min());
}

TEST(OrphanRule, TheFirstRuleThatAppliesWins) {
    struct Case {
        bool columns;
        std::uint32_t row;
        bool display;
        bool finished;
        OrphanRule expected;
    };
    // The order is Despawn, ClearTimer, Rescue, Rehome. The first row meets the conditions of the
    // first three at once, and the fourth row those of ClearTimer and Rescue, so swapping any of
    // these checks would fail here.
    const Case cases[] = {
        {false, 2, true, true, OrphanRule::Despawn},  // an empty later row goes whatever else holds
        {false, 0, false, false, OrphanRule::Rehome},  // an empty first row waits like any other
        {false, 0, false, true, OrphanRule::Rescue},
        {true, 1, true, true, OrphanRule::ClearTimer},
        {true, 1, false, true, OrphanRule::Rescue},
        {true, 0, false, false, OrphanRule::Rehome},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orphan_rule(c.columns, c.row, c.display, c.finished), c.expected)
            << c.columns << " " << c.row << " " << c.display << " " << c.finished;
}

}  // namespace
}  // namespace korvix_engine::layout
