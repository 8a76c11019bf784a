// Directional neighbours within strips and fixed layouts, the cone search
// over centres, preset ratios, column extents and the strip's far edge.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <vector>

#include "engine/layout/neighbours.h"
#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using namespace testing;
using core::LayoutAxis;
using core::LayoutMode;
using types::Direction;
using types::ResizeDirection;

// Checks how a focus move picks its target: by columns and rows in a strip, by slots in a fixed
// layout, and by a cone over window centres. The rest covers the arithmetic around it: overlap
// areas, preset ratios, column extents and the strip's far edge. Frames and widths come in as
// literals or callbacks, so no real window is needed. "Nothing there" is nullopt throughout the
// searches, and extreme coordinates must saturate or be compared without overflow.
TEST(WindowInDirection, FollowsTheStripAxis) {
    // Column 1 is a stack of three rows: window 2, the tab entry of 3 and 4, then window 5.
    LayoutStrip strip = strip_of({single(1), stack({entry(2), tab_entry({3, 4}), entry(5)}), single(6)});
    struct Case {
        LayoutAxis axis;
        Direction direction;
        std::uint32_t from;
        std::optional<std::uint32_t> expected;
    };
    // On the horizontal axis west and east step between columns, north and south between rows of a
    // stack; the vertical axis swaps the pairs. Moves do not wrap at the ends. Entering a tab
    // entry lands on its first window, so north from 5 gives 3. nth counts columns from 0: nth(1)
    // is the stack with head 2, and nth(3) is past the end.
    const Case cases[] = {
        {LayoutAxis::Horizontal, Direction::east(), 6, std::nullopt},
        {LayoutAxis::Horizontal, Direction::east(), 1, 2},
        {LayoutAxis::Horizontal, Direction::west(), 6, 2},
        {LayoutAxis::Horizontal, Direction::south(), 1, std::nullopt},
        {LayoutAxis::Horizontal, Direction::south(), 2, 3},
        {LayoutAxis::Horizontal, Direction::north(), 5, 3},
        {LayoutAxis::Horizontal, Direction::north(), 2, std::nullopt},
        {LayoutAxis::Horizontal, Direction::south(), 5, std::nullopt},
        {LayoutAxis::Vertical, Direction::north(), 4, 1},
        {LayoutAxis::Vertical, Direction::south(), 5, 6},
        {LayoutAxis::Vertical, Direction::east(), 2, 3},
        {LayoutAxis::Vertical, Direction::west(), 1, std::nullopt},
        {LayoutAxis::Horizontal, Direction::first(), 6, 1},
        {LayoutAxis::Horizontal, Direction::last(), 1, 6},
        {LayoutAxis::Horizontal, Direction::nth(0), 6, 1},
        {LayoutAxis::Horizontal, Direction::nth(1), 6, 2},
        {LayoutAxis::Horizontal, Direction::nth(3), 6, std::nullopt},
        {LayoutAxis::Horizontal, Direction::east(), 42, std::nullopt},
    };
    for (const Case& c : cases) {
        // One strip serves all cases, so the axis has to be set anew for each of them.
        strip.axis = c.axis;
        auto found = get_window_in_direction(c.direction, win(c.from), strip);
        std::optional<std::uint32_t> got;
        if (found) got = found->index;
        EXPECT_EQ(got, c.expected) << "from " << c.from << " direction " << int(c.direction.kind());
    }
}

// The slot centres are (350, 450), (1050, 225) and (1050, 675); the expected neighbours below
// follow from these.
FixedState three_slot_grid() {
    FixedState state;
    // The three vectors run in parallel: slot i shows selected[i] at rects[i]. Window 4 belongs to
    // slot 1 but is not selected, so it can start a search but is not shown.
    state.slots = {{win(1)}, {win(2), win(4)}, {win(3)}};
    state.selected = {win(1), win(2), win(3)};
    // Left half; right top; right bottom.
    state.rects = {{{0, 0}, {700, 900}}, {{700, 0}, {1400, 450}}, {{700, 450}, {1400, 900}}};
    return state;
}

TEST(FixedNeighbour, SlotOrderAndCentreDistance) {
    const std::optional<FixedState> state = three_slot_grid();
    // Both right-hand centres are 700 across and 225 up or down, a squared distance of 540625
    // each.
    EXPECT_EQ(fixed_neighbour(state, Direction::east(), win(1)), win(2));  // a tie: the lower slot wins
    // Window 1 also lies lower than 2, but at a squared distance of 540625 against 202500 for
    // window 3.
    EXPECT_EQ(fixed_neighbour(state, Direction::south(), win(2)), win(3));
    EXPECT_EQ(fixed_neighbour(state, Direction::south(), win(4)), win(3));  // a waiting window finds its slot's neighbours
    EXPECT_EQ(fixed_neighbour(state, Direction::west(), win(3)), win(1));
    // There is no cone here: any centre above 450 counts as north, even one 700 to the side. The
    // cone search below is stricter.
    EXPECT_EQ(fixed_neighbour(state, Direction::north(), win(1)), win(2));  // its centre is higher
    EXPECT_EQ(fixed_neighbour(state, Direction::west(), win(1)), std::nullopt);
    EXPECT_EQ(fixed_neighbour(state, Direction::first(), win(3)), win(1));
    EXPECT_EQ(fixed_neighbour(state, Direction::last(), win(1)), win(3));
    EXPECT_EQ(fixed_neighbour(state, Direction::nth(5), win(1)), std::nullopt);
    EXPECT_EQ(fixed_neighbour(state, Direction::east(), win(9)), std::nullopt);
    // A strip without fixed state has no slots to search.
    EXPECT_EQ(fixed_neighbour(std::nullopt, Direction::east(), win(1)), std::nullopt);

    LayoutStrip strip = strip_of({single(1), single(2), single(3), single(4)});
    strip.layout_mode = LayoutMode::Grid;
    strip.fixed = state;
    EXPECT_EQ(get_window_in_direction(Direction::east(), win(1), strip), win(2));
    // In Grid mode the slots decide, not the columns: column 3 exists and holds window 4, but
    // there are only three slots.
    EXPECT_EQ(get_window_in_direction(Direction::nth(3), win(1), strip), std::nullopt);
}

TEST(NearestInDirection, ConeEdgesCountAndTiesKeepTheFirst) {
    const Point from{1000, 1000};
    // Offsets are relative to from, and y grows downwards, so a positive dy is south.
    auto at = [&](std::uint32_t w, int dx, int dy) { return CentredWindow{win(w), {from.x + dx, from.y + dy}}; };
    std::vector<CentredWindow> candidates{at(1, 300, 0), at(2, 100, 100), at(3, 100, 101)};
    // Window 2 at (100, 100) lies exactly on the cone's edge and is nearer than window 1 at 300.
    // Window 3 is one point outside, since 101 exceeds 100.
    EXPECT_EQ(nearest_in_direction(Direction::east(), from, candidates), win(2));
    // On the diagonal a candidate lies on the edge of both cones.
    EXPECT_EQ(nearest_in_direction(Direction::south(), from, candidates), win(2));
    // Window 1 has no southward offset at all, while window 3 now fits, being 100 across and 101
    // down.
    EXPECT_EQ(nearest_in_direction(Direction::south(), from, std::vector{candidates[0], candidates[2]}), win(3));
    EXPECT_EQ(nearest_in_direction(Direction::west(), from, candidates), std::nullopt);
    // First, like other positions in a list, names no direction on screen, so the cone search has
    // no answer.
    EXPECT_EQ(nearest_in_direction(Direction::first(), from, candidates), std::nullopt);

    std::vector<CentredWindow> tie{at(4, 0, -200), at(5, 0, -200)};
    EXPECT_EQ(nearest_in_direction(Direction::north(), from, tie), win(4));

    // Distances across the whole coordinate range do not overflow.
    std::vector<CentredWindow> far{CentredWindow{win(6), {INT32_MAX, INT32_MAX}},
                                   CentredWindow{win(7), {INT32_MAX, 0}}};
    // Both windows are 4294967295 across. That squared is about 1.8e19, beyond a signed 64-bit
    // integer, and the vertical part of window 6 adds about 4.6e18, beyond an unsigned one too.
    // Window 7, straight east, must still come out nearer.
    EXPECT_EQ(nearest_in_direction(Direction::east(), {INT32_MIN, 0}, far), win(7));
}

TEST(WindowCentre, HalvesTowardZeroWithoutOverflow) {
    // The second argument is a size: 10 + 101 / 2 = 60 and 20 + 51 / 2 = 45.
    EXPECT_EQ(window_centre({10, 20}, {101, 51}), (Point{60, 45}));
    // -5 / 2 truncates to -2, giving -12.
    EXPECT_EQ(window_centre({-10, 0}, {-5, 0}), (Point{-12, 0}));
    // The sum would leave the 32-bit range, so it stops at INT32_MAX.
    EXPECT_EQ(window_centre({INT32_MAX, 0}, {INT32_MAX, 0}), (Point{INT32_MAX, 0}));
}

TEST(OverlapsWithPositiveArea, NeedsWidthAndHeight) {
    const Rect area{{0, 0}, {100, 100}};
    EXPECT_TRUE(overlaps_with_positive_area({{90, 90}, {200, 200}}, area));
    EXPECT_FALSE(overlaps_with_positive_area({{100, 0}, {200, 100}}, area));  // touching edges
    EXPECT_TRUE(overlaps_with_positive_area({{200, 200}, {50, 50}}, area));   // corners given reversed
}

TEST(MostOverlapped, TakesTheLargestSharedAreaAndTiesGoToTheLater) {
    const Rect left{{0, 25}, {1440, 900}};
    const Rect right{{1440, 0}, {3360, 1080}};
    // Each side is 4294967295 long, so the area of about 1.8e19 is capped at the int64 maximum.
    const Rect extremes{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}};
    struct Case {
        const char* name;
        Rect frame;
        std::vector<Rect> areas;
        std::int64_t shared_with_first;
        std::optional<std::size_t> expected;
    };
    // The second case shares 140 x 400 with the left area and 460 x 400 with the right one. In the
    // third, x 1340 .. 1540 splits into 100 on each side.
    const std::vector<Case> cases = {
        {"inside the first", {{100, 100}, {600, 500}}, {left, right}, 500 * 400, 0},
        {"mostly on the second", {{1300, 100}, {1900, 500}}, {left, right}, 140 * 400, 1},
        {"equal halves: the later", {{1340, 100}, {1540, 200}}, {left, right}, 100 * 100, 1},
        {"on neither: the last", {{9000, 9000}, {9100, 9100}}, {left, right}, 0, 1},
        {"touching edges share nothing", {{1440, 0}, {1500, 50}}, {left}, 0, 0},
        {"no areas", {{0, 0}, {10, 10}}, {}, 0, std::nullopt},
        {"the widest rectangles saturate instead of overflowing", extremes, {extremes},
         std::numeric_limits<std::int64_t>::max(), 0},
    };
    for (const Case& c : cases) {
        // A share of 0 still competes: a frame on neither area is a tie at 0, so the last one
        // wins. Only an empty list gives nullopt.
        EXPECT_EQ(most_overlapped(c.frame, c.areas), c.expected) << c.name;
        // front() on an empty vector is undefined, so the case without areas skips this check.
        if (!c.areas.empty()) {
            EXPECT_EQ(overlap_area(c.frame, c.areas.front()), c.shared_with_first) << c.name;
        }
    }
}

TEST(NextPresetRatio, StepsWithToleranceAndWrap) {
    const std::vector<double> widths{0.25, 0.33333, 0.5, 0.66667, 0.75, 1.0, 1.5, 2.0};
    const std::vector<double> heights{0.25, 0.33333, 0.5, 0.66667, 0.75};
    struct Case {
        const std::vector<double>* presets;
        ResizeDirection direction;
        bool wrap;
        double current;
        double expected;
    };
    const Case cases[] = {
        {&widths, ResizeDirection::Grow, true, 0.5, 0.66667},
        {&widths, ResizeDirection::Grow, true, 0.47, 0.66667},
        {&widths, ResizeDirection::Grow, true, 2.0, 0.25},
        {&widths, ResizeDirection::Grow, false, 2.0, 2.0},
        {&widths, ResizeDirection::Cycle, false, 2.0, 0.25},
        {&heights, ResizeDirection::Shrink, true, 0.25, 0.75},
        {&heights, ResizeDirection::Shrink, false, 0.25, 0.25},
        {&heights, ResizeDirection::Shrink, true, 0.7, 0.5},
    };
    // A preset close to the current ratio counts as the current one: 0.47 grows past 0.5 to
    // 0.66667, and 0.7 shrinks past 0.66667 to 0.5. At the end of the list, Grow and Shrink stay
    // put unless wrap is set, while Cycle goes round even without it.
    for (const Case& c : cases) {
        // Exact comparison works because the result is one of the listed presets, not a computed
        // ratio.
        EXPECT_EQ(next_preset_ratio(*c.presets, c.direction, c.wrap, c.current), c.expected)
            << int(c.direction) << " from " << c.current;
    }
    // Without presets the result is 0.5, whatever the current ratio.
    EXPECT_EQ(next_preset_ratio({}, ResizeDirection::Grow, false, 0.1), 0.5);
}

TEST(ColumnExtents, UsePendingWidthsAndSkipUnframedHeads) {
    LayoutStrip strip = strip_of({single(1), stack({entry(2), entry(3)}), single(4)});
    // 1 has a pending resize to 900; 4 has no frame.
    std::map<std::uint32_t, std::int32_t> widths{{1, 900}, {2, 600}, {3, 700}};
    auto extent = [&](Entity w) -> std::optional<std::int32_t> {
        auto it = widths.find(w.index);
        if (it == widths.end()) return std::nullopt;
        return it->second;
    };
    // Only heads are measured: the 700 of window 3 does not show, as 2 speaks for the stack. The
    // column of 4 is left out rather than reported as 0 wide, so the result can be shorter than
    // the strip.
    EXPECT_EQ(column_widths(strip, extent), (std::vector<ColumnExtent>{{win(1), 900}, {win(2), 600}}));
}

TEST(StripFarEdge, IsStripRelative) {
    LayoutStrip strip = strip_of({single(1), single(2)});
    // The strip may be scrolled anywhere: the edge is the last head's layout
    // position plus its extent, not its screen position.
    auto span = [](Entity w) -> std::optional<AxisSpan> {
        // An AxisSpan is a position and an extent, not two edges: 800 + 600 = 1400.
        if (w.index == 2) return AxisSpan{800, 600};
        return std::nullopt;
    };
    EXPECT_EQ(strip_far_edge(strip, span), 1400);
    // The last head has no span here, which gives the same answer as an empty strip.
    EXPECT_EQ(strip_far_edge(strip_of({single(1)}), span), std::nullopt);
    EXPECT_EQ(strip_far_edge(LayoutStrip{}, span), std::nullopt);
    auto huge = [](Entity) -> std::optional<AxisSpan> { return AxisSpan{INT32_MAX, 10}; };
    // INT32_MAX + 10 saturates instead of wrapping to a negative edge, which would make a long
    // strip look short.
    EXPECT_EQ(strip_far_edge(strip, huge), INT32_MAX);
}

}  // namespace
}  // namespace korvix_engine::layout
