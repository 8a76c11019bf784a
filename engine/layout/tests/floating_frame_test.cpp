// The frame a window gets when it starts floating.

#include "engine/layout/floating_frame.h"

#include <gtest/gtest.h>

namespace korvix_engine::layout {
namespace {

Rect floating_box(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return {{x, y}, {x + width, y + height}};
}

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

}  // namespace
}  // namespace korvix_engine::layout
