// The frame a window gets when it starts floating.

#include "engine/layout/floating_frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvix_engine::layout {
namespace {

// Turns an origin and a size into the two corners a Rect holds, so the tables below read as x, y,
// width, height.
Rect floating_box(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {{x, y}, {x + width, y + height}};
}

// The size is cut first, to 1920 × 0.8 = 1536 by 1080 × 0.8 = 864, then the frame is moved inside,
// then shifted by 32. Each axis picks its own direction: at x = 1520 a shift right would end at
// 1952, past 1920, so it goes left to 1488 while y still goes down. In an area of 40 a frame of 32
// has room for neither, so it stays.
TEST(FitFloatingFrame, HoldsTheFrameToFourFifthsInsideTheAreaAndShiftsIt) {
    const Rect area = floating_box(0, 0, 1920, 1080);
    struct Case {
        const char* what;
        Rect frame, area, expected;
    };
    const Case cases[] = {
        {"larger than the area: 80 %, then (+32, +32)", floating_box(0, 0, 3000, 2000), area,
         floating_box(32, 32, 1536, 864)},
        {"small and inside: (+32, +32)", floating_box(100, 100, 400, 300), area, floating_box(132, 132, 400, 300)},
        {"in the far corner: clamped in, then (-32, -32)", floating_box(1700, 900, 400, 300), area,
         floating_box(1488, 748, 400, 300)},
        {"against the right edge: (-32, +32)", floating_box(1520, 0, 400, 300), area,
         floating_box(1488, 32, 400, 300)},
        {"an area with an offset origin", floating_box(0, 0, 400, 300), floating_box(100, 25, 1000, 800),
         floating_box(132, 57, 400, 300)},
        {"no shift fits: left as fitted", floating_box(0, 0, 100, 100), floating_box(0, 0, 40, 40),
         floating_box(0, 0, 32, 32)},
    };
    for (const Case& c : cases) EXPECT_EQ(fit_floating_frame(c.frame, c.area), c.expected) << c.what;
}

// A frame, the origins other windows floated together took, and the frame it gets.
struct TakenCase {
    const char* what;
    Rect frame;
    // The order does not matter: one case lists the second origin before the first and still moves
    // past both.
    std::vector<Point> taken;
    Rect expected;
};

TEST(CascadeFloatingFrame, MovesOnFromTakenOriginsWhileItStaysInside) {
    // Each move is 32 on both axes. At (600, 500) moving on would end at 1032 and 832, outside
    // 1000 × 800, so the frame goes up and left, and it keeps that direction when (568, 468) is
    // taken as well; turning round there would lead back to the taken (600, 500). A frame that
    // fills the area has nowhere to go and stays on a taken origin.
    const Rect area = floating_box(0, 0, 1000, 800);
    const TakenCase cases[] = {
        {"nothing taken", floating_box(100, 100, 400, 300), {}, floating_box(100, 100, 400, 300)},
        {"another origin taken", floating_box(100, 100, 400, 300), {{50, 50}}, floating_box(100, 100, 400, 300)},
        {"its origin taken", floating_box(100, 100, 400, 300), {{100, 100}}, floating_box(132, 132, 400, 300)},
        {"the next one taken too", floating_box(100, 100, 400, 300), {{132, 132}, {100, 100}},
         floating_box(164, 164, 400, 300)},
        {"against the right edge: down and left", floating_box(600, 100, 400, 300), {{600, 100}},
         floating_box(568, 132, 400, 300)},
        {"in the far corner: up and left", floating_box(600, 500, 400, 300), {{600, 500}},
         floating_box(568, 468, 400, 300)},
        {"up and left taken too: further that way", floating_box(600, 500, 400, 300), {{600, 500}, {568, 468}},
         floating_box(536, 436, 400, 300)},
        {"as large as the area: stays", floating_box(0, 0, 1000, 800), {{0, 0}}, floating_box(0, 0, 1000, 800)},
    };
    for (const TakenCase& c : cases) EXPECT_EQ(cascade_floating_frame(c.frame, c.taken, area), c.expected) << c.what;
}

TEST(FrameOutOfStrip, KeepsAFrameOnTheDisplayAndFitsOneThatIsNot) {
    // The area reaches down to y = 1000. A frame wholly inside is returned untouched, even on a
    // taken origin. Any other is fitted first: 975 × 0.8 = 780 high, and x = 1590 is pulled in to
    // 1600 - 480 = 1120 and shifted to 1088. Then it moves on from taken origins, from (32, 57) to
    // (64, 89).
    const Rect area = floating_box(0, 25, 1600, 975);
    const TakenCase cases[] = {
        {"wholly inside: as the strip gave it", floating_box(400, 25, 600, 975), {}, floating_box(400, 25, 600, 975)},
        {"inside, its origin taken: still as it was", floating_box(400, 25, 600, 975), {{400, 25}},
         floating_box(400, 25, 600, 975)},
        {"parked at the right edge: pulled in, 80 % high", floating_box(1590, 25, 480, 975), {},
         floating_box(1088, 57, 480, 780)},
        {"parked at the left edge", floating_box(-470, 25, 480, 975), {}, floating_box(32, 57, 480, 780)},
        {"scrolled partly off", floating_box(-100, 25, 600, 975), {}, floating_box(32, 57, 600, 780)},
        {"a second one parked beside it lands apart", floating_box(-470, 25, 480, 975), {{32, 57}},
         floating_box(64, 89, 480, 780)},
    };
    // The area comes before the taken origins here, the other way round from
    // cascade_floating_frame.
    for (const TakenCase& c : cases) EXPECT_EQ(frame_out_of_strip(c.frame, area, c.taken), c.expected) << c.what;
}

}  // namespace
}  // namespace korvix_engine::layout
