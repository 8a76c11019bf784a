// Moving and resizing windows by hand: the grab's mode, the resize clamps, the
// thresholds of a drop and where a dropped column lands.

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "engine/layout/drag_geometry.h"

namespace korvix_engine::layout {
namespace {

// The cases fit a zone of 24 points at either edge, capped at a third of the window: 600 wide
// gives 24, 60 wide gives 20 and 2 wide gives none. The zone's inner limit is excluded, so 124 -
// 100 = 24 already moves the window. The secondary button has no middle zone: it resizes the
// nearer half's edge, and the exact middle, 400, goes to the end.
TEST(DragMode, EdgesResizeAndTheMiddleMoves) {
    struct Case {
        const char* name;
        bool secondary;
        std::int32_t pointer, start, end;
        DragMode mode;
    };
    const Case cases[] = {
        {"10 inside the left edge of 600", false, 110, 100, 700, DragMode::ResizeStart},
        {"23 inside the left edge of 600", false, 123, 100, 700, DragMode::ResizeStart},
        {"24 inside the left edge of 600", false, 124, 100, 700, DragMode::Relocate},
        {"10 inside the right edge of 600", false, 690, 100, 700, DragMode::ResizeEnd},
        {"the middle of 600", false, 400, 100, 700, DragMode::Relocate},
        {"10 inside a 60 wide window: zone 20", false, 10, 0, 60, DragMode::ResizeStart},
        {"25 inside a 60 wide window", false, 25, 0, 60, DragMode::Relocate},
        {"41 inside a 60 wide window", false, 41, 0, 60, DragMode::ResizeEnd},
        {"a 2 wide window has no zone", false, 0, 0, 2, DragMode::Relocate},
        {"secondary exactly in the middle", true, 400, 100, 700, DragMode::ResizeEnd},
        {"secondary left of the middle", true, 399, 100, 700, DragMode::ResizeStart},
        {"secondary in the far right", true, 690, 100, 700, DragMode::ResizeEnd},
    };
    for (const Case& c : cases) EXPECT_EQ(drag_mode(c.secondary, c.pointer, c.start, c.end), c.mode) << c.name;
}

TEST(DragResize, StaysBetweenTheMinimumAndTheLargerOfDisplayAndStart) {
    struct Case {
        const char* name;
        DragMode mode;
        // Here start and end are the two edges, while the expected Span holds an origin and a
        // length: edges 100 and 600 widened by 50 at the end give {100, 550}.
        std::int32_t delta, start, end, max_extent;
        Span span;
    };
    constexpr std::int32_t unbounded = std::numeric_limits<std::int32_t>::max();
    // The lower bound is 160 or the length at the grab, whichever is smaller, so a window of 120
    // does not jump up to 160. The upper bound is the larger of max_extent and the length at the
    // grab. A resize at the start holds the end edge still even when clamped: 500 less 400 would
    // be 100, is raised to 160, and the origin becomes 500 - 160 = 340.
    const Case cases[] = {
        {"widen at the end", DragMode::ResizeEnd, 50, 100, 600, 1400, {100, 550}},
        {"narrow at the start: the end stays", DragMode::ResizeStart, 50, 100, 600, 1400, {150, 450}},
        {"widen at the start", DragMode::ResizeStart, -50, 100, 600, 1400, {50, 550}},
        {"120 wide shrunk by 200 stops at 120", DragMode::ResizeEnd, -200, 0, 120, 1400, {0, 120}},
        {"500 wide shrunk by 400 stops at 160", DragMode::ResizeEnd, -400, 0, 500, 1400, {0, 160}},
        {"start shrink stops at 160", DragMode::ResizeStart, 400, 0, 500, 1400, {340, 160}},
        {"widening stops at the display", DragMode::ResizeEnd, 5000, 0, 500, 1400, {0, 1400}},
        {"wider than the display at the grab: that width", DragMode::ResizeEnd, 500, 0, 1600, 1400, {0, 1600}},
        {"no display known: no wider than at the grab", DragMode::ResizeEnd, 100, 0, 500, 0, {0, 500}},
        {"a floating window has no upper bound", DragMode::ResizeEnd, 5000, 0, 500, unbounded, {0, 5500}},
        {"relocation keeps the span", DragMode::Relocate, 300, 100, 600, 1400, {100, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(drag_resize(c.mode, c.delta, c.start, c.end, c.max_extent), c.span) << c.name;
}

TEST(DropThresholds, SixteenPointsCarryAndThreePointsResize) {
    // Each axis is compared by itself: 15 points both ways is about 21 along the diagonal and
    // still does not count as carried.
    EXPECT_FALSE(carried_far_enough({100, 100}, {115, 85}));
    EXPECT_TRUE(carried_far_enough({100, 100}, {116, 100}));
    EXPECT_TRUE(carried_far_enough({100, 100}, {100, 84}));
    // A difference of 2 points on both axes still counts as the same size, and 3 points on one
    // axis are enough to differ.
    EXPECT_FALSE(size_differs({800, 600}, {802, 598}));
    EXPECT_TRUE(size_differs({800, 600}, {803, 600}));
    EXPECT_TRUE(size_differs({800, 600}, {800, 597}));
}

TEST(DropIndex, CountsTheOtherColumnsWhoseCentreLiesBefore) {
    // Columns A B C D centred at 100, 300, 500, 700; B (index 1) is dropped.
    const std::vector<std::optional<std::int32_t>> centres = {100, 300, 500, 700};
    struct Case {
        const char* name;
        std::int32_t centre;
        std::size_t index;
    };
    // The index is a place among the other columns, with B left out of the count. A drop at 600
    // has A (100) and C (500) before it, which gives 2. A centre must be strictly smaller to
    // count, so a drop at 500 leaves only A and gives 1.
    const Case cases[] = {
        {"where it was", 300, 1},
        {"between C and D", 600, 2},
        {"on C's centre: not past it", 500, 1},
        {"past the last centre", 900, 3},
        {"before the first centre", 50, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(drop_index(centres, 1, c.centre), c.index) << c.name;
    // A head whose frame cannot be read does not count.
    EXPECT_EQ(drop_index(std::vector<std::optional<std::int32_t>>{100, 300, std::nullopt, 700}, 1, 600), 1u);
}

TEST(Midpoint, TruncatesTowardZero) {
    EXPECT_EQ(midpoint(100, 301), 200);
    // -401 / 2 is -200.5 and becomes -200; rounding down would give -201.
    EXPECT_EQ(midpoint(-301, -100), -200);
    // The sum of the two does not fit in 32 bits, so this holds only if the midpoint is worked out
    // without overflowing there.
    EXPECT_EQ(midpoint(std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()),
              std::numeric_limits<std::int32_t>::max());
}

TEST(SlotAt, TakesTheFirstSlotWithTheEdgesIncluded) {
    // Two slots side by side above one across the full width. They share edges, so a point on an
    // edge lies in several and their order decides.
    const std::vector<Rect> slots = {{{0, 0}, {500, 400}}, {{500, 0}, {1000, 400}}, {{0, 400}, {1000, 800}}};
    EXPECT_EQ(slot_at(slots, {250, 200}), 0u);
    EXPECT_EQ(slot_at(slots, {500, 200}), 0u) << "a shared edge belongs to the first slot";
    EXPECT_EQ(slot_at(slots, {750, 600}), 2u);
    // The far corner (1000, 800) still belongs to the slot, while one point further right, as in
    // the next check, is outside.
    EXPECT_EQ(slot_at(slots, {1000, 800}), 2u);
    EXPECT_EQ(slot_at(slots, {1001, 200}), std::nullopt);
}

}  // namespace
}  // namespace korvix_engine::layout
