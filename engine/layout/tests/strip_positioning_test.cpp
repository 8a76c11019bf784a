// Screen placement of strip windows: parking slivers, the sliver drop, the
// bottom guard and the animate-or-move-now decision.

#include <gtest/gtest.h>

#include <vector>

#include "engine/layout/strip_positioning.h"

namespace korvix_engine::layout {
namespace {

// Checks place_window and its helpers against tables of worked positions. Placement tests start
// from window_at, an 800 × 600 window on a usable area of 1512 × 1000, change the fields a case is
// about and compare the returned position, size, parked flag or kind of move. The column tests run
// keeps_parked_frame and columns_in_reach over an old and a new strip offset. They are then
// cross-checked: a kept frame must match what place_window gives at both offsets, and columns
// outside the reach must keep their frames.
WindowPlacementInput window_at(std::int32_t strip_x, std::int32_t lx = 0, std::int32_t width = 800) {
    WindowPlacementInput in;
    in.layout_position = {lx, 0};
    in.bounds = {width, 600};
    in.strip_position = {strip_x, 0};
    in.usable = {{0, 0}, {1512, 1000}};
    // Far from the positions the tests expect, so a window counts as already in place only where a
    // test sets this field itself.
    in.current_position = {-99999, 0};
    return in;
}

TEST(PlaceWindow, ParksWindowsOutsideTheDisplayAsSlivers) {
    PositioningOptions options;
    struct Case {
        const char* name;
        std::int32_t strip_x;
        std::int32_t expected_left;
        bool parked;
    };
    // The sliver is 5 points wide: on the left the window lands at 0 + 5 − 800 = −795, on the
    // right at 1512 − 5 = 1507. Touching an edge counts as outside: at −800 the window's right
    // edge is exactly 0, so nothing of it shows and it parks.
    const Case cases[] = {
        {"off the left", -2000, -795, true},
        {"off the right", 1600, 1507, true},
        {"partly visible", -300, -300, false},
        {"just touching the left edge", -800, -795, true},
        {"at the right edge", 1512, 1507, true},
    };
    for (const Case& c : cases) {
        auto placed = place_window(window_at(c.strip_x), options);
        // Stops the test before an empty result is dereferenced below.
        ASSERT_TRUE(placed) << c.name;
        EXPECT_EQ(placed->position.x, c.expected_left) << c.name;
        EXPECT_EQ(placed->parked, c.parked) << c.name;
        // Parking moves a window but leaves its size alone.
        EXPECT_EQ(placed->bounds, (Size{800, 600})) << c.name;
    }
}

TEST(PlaceWindow, SliverAccountsForPaddings) {
    PositioningOptions options;
    options.padding_left = 8;
    options.padding_right = 6;
    WindowPlacementInput left = window_at(-3000);
    left.usable = {{8, 0}, {1506, 1000}};
    // This is the p of the sums below. It pushes a parked window inwards on either side, while
    // padding_left and padding_right push it outwards; as 4, 8 and 6 all differ, a swapped side or
    // sign changes the result.
    left.horizontal_padding = 4;
    // U.left + sliver + p − left padding − width: 8 + 5 + 4 − 8 − 800.
    EXPECT_EQ(place_window(left, options)->position.x, -791);
    // The copy keeps the usable area and p, so the strip offset alone sends the window to the
    // other edge, where its left side lands at 1503.
    WindowPlacementInput right = left;
    right.strip_position.x = 3000;
    EXPECT_EQ(place_window(right, options)->position.x, 1506 - 4 + 6 - 5);
}

TEST(PlaceWindow, ParkedSingleWindowsDropBySliverHeight) {
    struct Case {
        std::optional<double> sliver_height;
        bool scrolling;
        bool in_stack;
        std::int32_t expected_top;
    };
    // The expected tops follow 1000 × (1 − height) / 2: a height of 0.5 gives 250, and the floor
    // of 0.1 gives 450. The drop needs a height to be set, a strip at rest and a window outside a
    // stack; the last three rows each break one of these and stay at 0.
    const Case cases[] = {
        {0.5, false, false, 250},
        {0.05, false, false, 450},  // below the floor acts as 0.1
        {std::nullopt, false, false, 0},
        {0.5, true, false, 0},
        {0.5, false, true, 0},
    };
    for (const Case& c : cases) {
        PositioningOptions options;
        options.sliver_height = c.sliver_height;
        // At −2000 the window is parked, which the drop depends on.
        WindowPlacementInput in = window_at(-2000);
        in.strip_scrolling = c.scrolling;
        in.in_stack = c.in_stack;
        EXPECT_EQ(place_window(in, options)->position.y, c.expected_top);
    }
    PositioningOptions options;
    options.sliver_height = 0.5;
    EXPECT_EQ(place_window(window_at(100), options)->position.y, 0);  // visible windows never drop
}

TEST(PlaceWindow, TopNeverGoesBelowTheBottomGuard) {
    WindowPlacementInput in = window_at(0);
    in.layout_position.y = 5000;
    auto placed = place_window(in, {});
    // The guard keeps 10 points above the usable bottom, 1000 − 10 = 990, however far down the
    // layout puts the window. The height stays 600, so the window hangs over the edge instead of
    // shrinking.
    EXPECT_EQ(placed->position.y, 990);
    EXPECT_EQ(placed->bounds.height, 600);
}

// Another display stands beside the strip's (0 … 1512 × 0 … 1000): a window
// that would lie mostly on it waits at the strip's display's bottom edge, where
// it shows on neither, or at the other side's bottom corner when the display
// beside reaches below that edge.
TEST(PlaceWindow, AWindowThatWouldShowOnAnotherDisplayWaitsAtTheBottomEdge) {
    // This display ends at 900, above the strip's bottom edge at 1000, so a window waiting at y
    // 990 does not show on it. The taller ones reach 1200 and would show it there.
    const Rect right{{1512, 0}, {3432, 900}};
    const Rect right_and_taller{{1512, 0}, {3432, 1200}};
    const Rect left_and_taller{{-1920, 0}, {0, 1200}};
    const Rect below{{0, 1000}, {1512, 2000}};
    struct Case {
        const char* name;
        std::int32_t strip_x;
        std::vector<Rect> others;
        Point expected;
        bool parked;
    };
    // At 1300 the window has 1512 − 1300 = 212 points on its own display and 588 on the other, so
    // it goes down and counts as parked though its x is unchanged. At 1000 the split is 512 to 288
    // and it stays. With tall displays on both sides neither bottom corner is hidden, so the
    // ordinary side sliver at y 0 is kept.
    const Case cases[] = {
        {"parked beyond the edge beside it", 1600, {right}, {1507, 990}, true},
        {"mostly beyond that edge", 1300, {right}, {1300, 990}, true},
        {"mostly on its own display", 1000, {right}, {1000, 0}, false},
        {"parked beyond the other edge", -2000, {right}, {-795, 0}, true},
        {"no display beside it", 1600, {}, {1507, 0}, true},
        {"the display beside it also reaches below: the other corner", 1600, {right_and_taller}, {-795, 990}, true},
        {"displays on both sides reaching below: nowhere", 1600, {right_and_taller, left_and_taller}, {1507, 0}, true},
        {"a display below only", 1600, {below}, {1507, 0}, true},
    };
    for (const Case& c : cases) {
        WindowPlacementInput in = window_at(c.strip_x);
        // The display's whole frame is given apart from its usable area; here the two are the
        // same, so the bottom edge is 1000 for both.
        in.display = in.usable;
        in.other_displays = c.others;
        auto placed = place_window(in, {});
        ASSERT_TRUE(placed) << c.name;
        EXPECT_EQ(placed->position, c.expected) << c.name;
        EXPECT_EQ(placed->parked, c.parked) << c.name;
        EXPECT_EQ(placed->bounds, (Size{800, 600})) << c.name;
    }
    // From where it showed, it goes there at once, as to a hidden row.
    WindowPlacementInput in = window_at(1600);
    in.display = in.usable;
    const Rect others[] = {right};
    in.other_displays = others;
    in.current_position = {1000, 0};
    EXPECT_EQ(place_window(in, {})->move, MoveKind::Instant);
}

TEST(PlaceWindow, ChoosesBetweenAnimationAndAnImmediateMove) {
    struct Case {
        const char* name;
        std::int32_t target_y;   // layout y, strip at y 0
        std::int32_t current_y;
        bool scrolling;
        bool snapped;
        bool animations;
        MoveKind expected;
    };
    // A vertical change above 80% of the 1000-point height is a jump: 900 moves at once, while
    // exactly 800 still animates. A layout y of 2000 is held at 990 by the bottom guard, which is
    // also more than 800. Switching workspace animations on turns these jumps into animations, but
    // a strip being swiped moves at once even then.
    const Case cases[] = {
        {"a scroll step", 0, 0, false, false, false, MoveKind::Animate},
        {"while swiped", 0, 0, true, false, false, MoveKind::Instant},
        {"snapped strip", 0, 0, false, true, false, MoveKind::Instant},
        {"a workspace jump", 0, 900, false, false, false, MoveKind::Instant},
        {"a workspace jump, animated", 0, 900, false, false, true, MoveKind::Animate},
        {"a jump of exactly 80%", 0, 800, false, false, false, MoveKind::Animate},
        {"parked under the display", 2000, 0, false, false, false, MoveKind::Instant},
        {"parked under, animated", 2000, 0, false, false, true, MoveKind::Animate},
        {"parked under, swiped", 2000, 0, true, false, true, MoveKind::Instant},
    };
    for (const Case& c : cases) {
        WindowPlacementInput in = window_at(100);
        in.layout_position.y = c.target_y;
        // The target x is 100, so there is a horizontal distance to cover in each case and the
        // answer is never None.
        in.current_position = {0, c.current_y};
        in.strip_scrolling = c.scrolling;
        in.snapped = c.snapped;
        PositioningOptions options;
        options.virtual_workspace_animations = c.animations;
        EXPECT_EQ(place_window(in, options)->move, c.expected) << c.name;
    }
}

TEST(PlaceWindow, WindowAlreadyInPlaceIsNotMoved) {
    WindowPlacementInput in = window_at(100);
    in.current_position = {100, 0};
    EXPECT_EQ(place_window(in, {})->move, MoveKind::None);
}

TEST(KeepsParkedFrame, OnlyAWindowParkedBeyondTheSameEdgeAtBothOffsetsKeepsItsFrame) {
    // An 800-point window at strip-relative x 0 on a usable 0 … 1512, with padding p.
    const Rect usable{{0, 0}, {1512, 1000}};
    struct Case {
        const char* name;
        std::int32_t old_x;
        std::int32_t new_x;
        std::int32_t padding;
        bool keeps;
    };
    // Being parked at both offsets is not enough, as the jump from left to right shows: the sliver
    // changes sides. In the last two rows the window's right edge is at 5 and then 8, which is in
    // sight without padding, but 10 points of padding reach past it and park the window.
    const Case cases[] = {
        {"left at both", -2000, -1900, 0, true},
        {"right at both", 1600, 1700, 0, true},
        {"right edge touching at both", 1512, 1600, 0, true},
        {"comes on from the left", -2000, -700, 0, false},
        {"goes off to the left", -700, -2000, 0, false},
        {"visible at both", -300, -200, 0, false},
        {"jumps from left to right", -5000, 5000, 0, false},
        {"without padding it shows", -795, -792, 0, false},
        {"the padding parks it at both", -795, -792, 10, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keeps_parked_frame({0, 0}, {800, 600}, c.old_x, c.new_x, usable, c.padding), c.keeps) << c.name;
        // It agrees with place_window: a kept frame is the same parked frame at both offsets.
        if (c.keeps) {
            WindowPlacementInput before = window_at(c.old_x);
            before.horizontal_padding = c.padding;
            WindowPlacementInput after = before;
            after.strip_position.x = c.new_x;
            EXPECT_EQ(place_window(before, {})->position, place_window(after, {})->position) << c.name;
        }
    }
    // A negative width spans leftwards from its place.
    EXPECT_TRUE(keeps_parked_frame({800, 0}, {-800, 600}, -2000, -1900, usable, 0));
    // With width −800 from x 800 the window covers 0 … 800. An offset of −800 brings its right
    // edge to exactly 0, which is parked; −799 leaves one point in sight.
    EXPECT_EQ(parked_side({800, 0}, {-800, 600}, -800, usable, 0), ParkedSide::Left);
    EXPECT_EQ(parked_side({800, 0}, {-800, 600}, -799, usable, 0), ParkedSide::None);
}

TEST(ColumnsInReach, OnlyColumnsAMoveCanBringOnTakeOffOrCarryAcrossTheDisplay) {
    // Eight 400-point columns, left edges 0 … 2800, on a usable 0 … 1512.
    const Rect usable{{0, 0}, {1512, 1000}};
    // Only left edges are supplied, never widths, so a column's end has to be taken from where the
    // next one starts.
    const auto left_of = [](std::size_t i) -> std::optional<std::int32_t> { return std::int32_t(i) * 400; };
    struct Case {
        const char* name;
        std::int32_t old_x;
        std::int32_t new_x;
        ColumnRange expected;
    };
    // Ranges are half-open: {0, 4} means columns 0 to 3. At offset −2000 column 4 starts at −400
    // and column 5 at 0, so column 4 ends at the edge and is left out. The last column has no
    // successor to show where it ends, so it stays in the range even at −9000.
    const Case cases[] = {
        {"a step left at the start", 0, -10, {0, 4}},            // the column at 1600 stays right of the edge
        {"a step among the last", -2000, -2010, {5, 8}},          // the column at 1600 stays left of it
        {"a step the other way", -2010, -2000, {5, 8}},
        {"a swing across everything", -5000, 5000, {0, 8}},
        {"the strip far to the right", 3000, 3100, {0, 0}},       // everything beyond the right edge
        {"the strip far to the left", -9000, -9100, {7, 8}},      // the last column may reach back
    };
    for (const Case& c : cases) {
        EXPECT_EQ(columns_in_reach(8, left_of, c.old_x, c.new_x, usable), c.expected) << c.name;
    }
    // Every column outside the run keeps its parked frame, whichever the padding.
    for (const Case& c : cases) {
        const ColumnRange range = *columns_in_reach(8, left_of, c.old_x, c.new_x, usable);
        for (std::size_t i = 0; i < 8; ++i) {
            if (i >= range.first && i < range.last) continue;
            // columns_in_reach is not told the padding. Padding can only make more windows count
            // as parked, so a range found without it must also hold with 50.
            for (std::int32_t padding : {0, 50})
                EXPECT_TRUE(keeps_parked_frame({std::int32_t(i) * 400, 0}, {400, 600}, c.old_x, c.new_x, usable, padding))
                    << c.name << ", column " << i;
        }
    }
    EXPECT_EQ(columns_in_reach(0, left_of, 0, -10, usable), (ColumnRange{0, 0}));
    // One missing left edge makes the whole answer nullopt, so a caller cannot mistake a guess for
    // a range. An empty strip is different: it has a definite answer, the empty range.
    const auto unknown = [](std::size_t i) -> std::optional<std::int32_t> {
        if (i == 4) return std::nullopt;
        return std::int32_t(i) * 400;
    };
    EXPECT_EQ(columns_in_reach(8, unknown, 0, -10, usable), std::nullopt);
    EXPECT_EQ(columns_in_reach(8, left_of, 0, 0, Rect{{0, 0}, {0, 1000}}), std::nullopt);
}

TEST(PlaceWindow, SkipsDisplaysWithNegativeHeightAndSaturatesFarStrips) {
    WindowPlacementInput in = window_at(0);
    // The top, 500, lies below the bottom, 0, so there is no area to place a window in and the
    // result is empty.
    in.usable = {{0, 500}, {1512, 0}};
    EXPECT_EQ(place_window(in, {}), std::nullopt);

    // Added with wrapping, the two maxima would give −2 and the window would seem to be in view.
    // Saturated, the sum stays far to the right and the window parks at 1507.
    WindowPlacementInput far = window_at(INT32_MAX, INT32_MAX);
    auto placed = place_window(far, {});
    ASSERT_TRUE(placed);
    EXPECT_TRUE(placed->parked);
    EXPECT_EQ(placed->position.x, 1507);
}

}  // namespace
}  // namespace korvix_engine::layout
