/*
 * Checks how fixed_rectangles divides a width by height area into one to four slots separated by a
 * gap. A table pins exact rectangles, including for counts, gaps and sizes that must first be
 * brought into range. Two further tests check properties instead of exact values, near the 32-bit
 * limits and over a sweep of sizes. Expected rectangles are written with rect_at as origin and
 * size, and PrintTo shows failures in that same form.
 */
#include "engine/core/fixed_slots.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

namespace korvix_engine::core {

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands outside the unnamed
// namespace below.
void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.min.x << ", " << r.min.y << ", " << width_of(r) << ", " << height_of(r) << ")";
}

namespace {

using A = LayoutMode;
constexpr std::int32_t max32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t min32 = std::numeric_limits<std::int32_t>::min();

struct Case {
    A arrangement;
    std::size_t slots;
    std::int32_t width, height, gap;
    std::vector<Rect> expected;
};

TEST(FixedRectangles, SlotsOfGridAndColumns) {
    // Columns split what the gaps leave, and rounding is spread by cutting at i * avail / n. In
    // the first row 1000 - 2 * 12 = 976, cut at 325, 650 and 976, which gives widths 325, 325 and
    // 326. In the second the gap 30 falls to 50 / 8 = 6 and 82 is cut at 20, 41, 61 and 82. In a
    // grid the right and bottom slots take the odd point: 1001 - 12 = 989 gives 494 and 495.
    const std::vector<Case> cases = {
        {A::Columns, 3, 1000, 800, 12, {rect_at(0, 0, 325, 800), rect_at(337, 0, 325, 800), rect_at(674, 0, 326, 800)}},
        // The gap is limited to min(W, H) / 8 and the slots to four.
        {A::Columns, 9, 100, 50, 30, {rect_at(0, 0, 20, 50), rect_at(26, 0, 21, 50), rect_at(53, 0, 20, 50), rect_at(79, 0, 21, 50)}},
        {A::Columns, 0, 1000, 800, 12, {rect_at(0, 0, 1000, 800)}},
        {A::Columns, 2, 1000, 800, -40, {rect_at(0, 0, 500, 800), rect_at(500, 0, 500, 800)}},
        // Degenerate areas still give one-point slots.
        {A::Columns, 2, 0, 0, 5, {rect_at(0, 0, 0, 1), rect_at(0, 0, 1, 1)}},
        {A::Grid, 3, 1000, 800, 12, {rect_at(0, 0, 494, 800), rect_at(506, 0, 494, 394), rect_at(506, 406, 494, 394)}},
        {A::Grid, 4, 1001, 801, 12,
         {rect_at(0, 0, 494, 394), rect_at(506, 0, 495, 394), rect_at(0, 406, 494, 395), rect_at(506, 406, 495, 395)}},
        {A::Grid, 2, 1000, 800, 200, {rect_at(0, 0, 450, 800), rect_at(550, 0, 450, 800)}},
        {A::Grid, 1, 1000, 800, 12, {rect_at(0, 0, 1000, 800)}},
        {A::Grid, 0, -5, -7, 12, {rect_at(0, 0, 1, 1)}},
        // Two and three slots keep the height as given; one slot raises it to 1.
        {A::Grid, 2, 10, -3, 0, {rect_at(0, 0, 5, -3), rect_at(5, 0, 5, -3)}},
        {A::Grid, 4, 1000, 800, -12,
         {rect_at(0, 0, 500, 400), rect_at(500, 0, 500, 400), rect_at(0, 400, 500, 400), rect_at(500, 400, 500, 400)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.arrangement == A::Columns ? "columns " : "grid ")
                                        << c.slots << " " << c.width << "x" << c.height << " gap "
                                        << c.gap);
        EXPECT_EQ(fixed_rectangles(c.arrangement, c.slots, c.width, c.height, c.gap), c.expected);
    }
}

// The gap is cut to 268435455, which leaves 1342177282 points for four columns; three times that
// is 4026531846, already past the signed 32-bit maximum.
TEST(FixedRectangles, HugeAreasDoNotWrap) {
    // i·avail exceeds 32 bits here; the last column still ends exactly at the width.
    const auto columns = fixed_rectangles(A::Columns, 4, max32, max32, max32);
    ASSERT_EQ(columns.size(), 4u);
    std::int64_t previous_end = 0;
    for (const auto& slot : columns) {
        EXPECT_GT(width_of(slot), 0);
        EXPECT_GE(slot.min.x, previous_end);
        previous_end = slot.max.x;
    }
    // previous_end now holds the right edge of the last column, so no point is lost to rounding.
    EXPECT_EQ(previous_end, max32);

    const auto grid = fixed_rectangles(A::Grid, 4, max32, max32, max32);
    for (const auto& slot : grid) {
        EXPECT_GT(width_of(slot), 0);
        EXPECT_GT(height_of(slot), 0);
    }
    EXPECT_EQ(fixed_rectangles(A::Grid, 4, min32, min32, max32).front(), rect_at(0, 0, 1, 1));
}

TEST(FixedRectangles, SlotsStayInsideTheAreaWithoutOverlap) {
    for (const A arrangement : {A::Strip, A::Grid, A::Columns}) {
        for (std::size_t slots = 1; slots <= 4; ++slots) {
            // Width 7 is the tight case: the gap falls to 7 / 8 = 0 and four columns are cut at 1,
            // 3, 5 and 7.
            for (const std::int32_t width : {7, 100, 1001, 2560}) {
                for (const std::int32_t gap : {0, 3, 12, 500}) {
                    const auto rects = fixed_rectangles(arrangement, slots, width, 777, gap);
                    ASSERT_EQ(rects.size(), slots);
                    for (std::size_t i = 0; i < rects.size(); ++i) {
                        const auto& a = rects[i];
                        EXPECT_GE(a.min.x, 0);
                        EXPECT_LE(a.min.x + width_of(a), width);
                        EXPECT_LE(a.min.y + height_of(a), 777);
                        for (std::size_t j = i + 1; j < rects.size(); ++j) {
                            const auto& b = rects[j];
                            // Two slots are apart if one ends before the other starts on either
                            // axis; <= lets them touch, as they do when the gap is 0.
                            const bool apart = a.min.x + width_of(a) <= b.min.x || b.min.x + width_of(b) <= a.min.x ||
                                               a.min.y + height_of(a) <= b.min.y || b.min.y + height_of(b) <= a.min.y;
                            EXPECT_TRUE(apart) << "slots " << i << " and " << j;
                        }
                    }
                }
            }
        }
    }
}

TEST(FixedRectangles, EveryModeButColumnsGivesTheGrid) {
    EXPECT_EQ(fixed_rectangles(A::Strip, 3, 1000, 800, 12), fixed_rectangles(A::Grid, 3, 1000, 800, 12));
    // Guards the line above, which would also hold if the mode were ignored. It takes three slots
    // to tell them apart: with two, both modes give the same halves.
    EXPECT_NE(fixed_rectangles(A::Columns, 3, 1000, 800, 12), fixed_rectangles(A::Grid, 3, 1000, 800, 12));
}

}  // namespace
}  // namespace korvix_engine::core
