/*
 * Checks the sizes and frames of the coach, minimap, cheat sheet and change notice, first with
 * worked numbers on one visible frame and then with random input. The panels depend on each other:
 * the coach's frame is computed first and handed to the others as something to avoid. The random
 * test holds them all to the same rule, a frame of at least one point each way inside the visible
 * frame.
 */
#include "app/core/overlays/overlay_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace korvix_app::overlays {
namespace {

using geometry::Rect;

const Rect kVisible{0, 0, 1440, 875};

TEST(OverlayLayout, ClampRoundsTheOriginAndRoundsTheSizeUp) {
    struct Case {
        Rect rect;
        Rect area;
        Rect expected;
    };
    // Halves round away from zero, so 10.5 becomes 11 and -10.5 becomes -11. The room is the area
    // less 8 points on each side, which puts the last case at x = 1440 - 8 - 100 = 1332 and y =
    // 875 - 8 - 50 = 817.
    const Case cases[] = {
        {{10.5, 20, 100.2, 50}, kVisible, {11, 20, 101, 50}},
        {{-10.5, -20.5, 100, 50}, {-1440, -900, 2880, 1800}, {-11, -21, 100, 50}},
        // Wider and taller than the room: exactly the room, at its minimum corner.
        {{-50, -50, 5000, 5000}, kVisible, {8, 8, 1424, 859}},
        {{1400, 860, 100, 50}, kVisible, {1332, 817, 100, 50}},
    };
    for (const Case& c : cases) EXPECT_EQ(OverlayLayout::clamp(c.rect, c.area), c.expected);
}

TEST(OverlayLayout, PanelFramesFromTheExamples) {
    const Rect coach = OverlayLayout::coach({400, 100}, kVisible);
    EXPECT_EQ(coach, (Rect{520, 24, 400, 100}));
    EXPECT_EQ(OverlayLayout::minimap({300, 56}, false, kVisible, std::nullopt), (Rect{570, 16, 300, 56}));
    // The coach ends at y = 24 + 100 = 124, and the minimap goes 8 points above it.
    EXPECT_EQ(OverlayLayout::minimap({300, 56}, false, kVisible, coach), (Rect{570, 132, 300, 56}));
    // The vertical minimap sits at the left edge, clear of the coach, and keeps its centred place:
    // (875 - 300) / 2 = 287.5, rounded to 288.
    EXPECT_EQ(OverlayLayout::minimap({56, 300}, true, kVisible, coach), (Rect{16, 288, 56, 300}));

    // The cheat sheet is centred, and moves above the coach only when it would overlap it.
    EXPECT_EQ(OverlayLayout::cheatSheet({600, 400}, kVisible, std::nullopt), (Rect{420, 238, 600, 400}));
    EXPECT_EQ(OverlayLayout::cheatSheet({600, 400}, kVisible, coach), (Rect{420, 238, 600, 400}));
    // Above the coach this sheet would run past the top, so it is held at 875 - 8 - 800 = 67.
    // Staying inside the visible frame comes before clearing the coach.
    EXPECT_EQ(OverlayLayout::cheatSheet({600, 800}, kVisible, coach), (Rect{420, 67, 600, 800}));
}

TEST(OverlayLayout, ChangeNoticeAvoidsRectanglesInTheOrderGiven) {
    const Rect a{600, 90, 240, 40};   // in the notice's way at its base position (96)
    const Rect b{600, 160, 240, 40};  // in the way once the notice has moved above A
    const Rect notice{0, 0, 200, 44};
    const std::vector<Rect> aThenB = {a, b};
    // A ends at 130 and lifts the notice to 142; there it meets B, which ends at 200 and lifts it
    // to 212.
    EXPECT_EQ(OverlayLayout::changeHUD(notice.size(), kVisible, aThenB).y, b.maxY() + 12);
    const std::vector<Rect> bThenA = {b, a};
    // At 96 to 140 the notice is clear of B, then A lifts it to 142. B is not looked at again, so
    // the order of the list decides the result.
    EXPECT_EQ(OverlayLayout::changeHUD(notice.size(), kVisible, bThenA).y, a.maxY() + 12);
    EXPECT_EQ(OverlayLayout::changeHUD(notice.size(), kVisible, {}), (Rect{620, 96, 200, 44}));
}

TEST(OverlayLayout, SizesOfCoachCheatSheetAndMinimap) {
    EXPECT_EQ(OverlayLayout::coachHeight(75.2), 76);
    EXPECT_EQ(OverlayLayout::coachHeight(100.1), 101);
    EXPECT_EQ(OverlayLayout::coachHeight(500), 180);
    EXPECT_EQ(OverlayLayout::cheatSheetWidth(600), 520);
    // 80 points are taken off the visible width, and the 920 left here are capped at 760.
    EXPECT_EQ(OverlayLayout::cheatSheetWidth(1000), 760);
    EXPECT_EQ(OverlayLayout::cheatSheetWidth(50), 1);  // never zero or negative

    EXPECT_EQ(OverlayLayout::minimapLength(0, 40, 6, 8, 1440), 120);
    EXPECT_EQ(OverlayLayout::minimapLength(1, 40, 6, 8, 1440), 120);
    // Five cells of 40, four gaps of 6 and two paddings of 8 make 240. One cell would make 56,
    // which the minimum of 120 replaces.
    EXPECT_EQ(OverlayLayout::minimapLength(5, 40, 6, 8, 1440), 240);
    // The full length would be 1390; the cap is 864, six tenths of 1440.
    EXPECT_EQ(OverlayLayout::minimapLength(30, 40, 6, 8, 1440), 864);
    // Six tenths of 150 is 90, and the minimum of 120 wins over that cap.
    EXPECT_EQ(OverlayLayout::minimapLength(30, 40, 6, 8, 150), 120);
}

// Whatever the screen and the requested size, every overlay frame has an area
// and lies inside the visible frame it was placed on.
TEST(OverlayLayout, EveryFrameLiesInsideItsVisibleFrame) {
    // The fixed seed makes a failing round repeatable with the same standard library; the messages
    // print its number.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> origin(-3000, 3000);
    std::uniform_int_distribution<int> extent(1, 2600);
    // Negative sizes are included on purpose: they too must come out as a frame with an area.
    std::uniform_real_distribution<double> requested(-20, 4000);
    // About one extent in five is drawn from 1 to 20, where margins of 8 on both sides leave
    // little or no room.
    std::bernoulli_distribution tiny(0.2);
    for (int i = 0; i < 20000; ++i) {
        // Whole-number edges and extents of at least 1 mean that a frame of one whole point always
        // fits.
        const Rect visible{std::round(origin(random)), std::round(origin(random)),
                           static_cast<double>(tiny(random) ? extent(random) % 20 + 1 : extent(random)),
                           static_cast<double>(tiny(random) ? extent(random) % 20 + 1 : extent(random))};
        const geometry::Size size{requested(random), requested(random)};
        const Rect coach = OverlayLayout::coach({400, OverlayLayout::coachHeight(requested(random))}, visible);
        // The second rectangle starts near the notice's base height, and a tall one pushes the
        // notice towards or past the top.
        const std::vector<Rect> avoiding = {coach, {visible.midX(), visible.minY() + 90, 50, requested(random)}};
        const Rect frames[] = {
            coach,
            OverlayLayout::minimap(size, false, visible, coach),
            OverlayLayout::minimap(size, true, visible, std::nullopt),
            OverlayLayout::cheatSheet({OverlayLayout::cheatSheetWidth(visible.width), size.height}, visible, coach),
            OverlayLayout::changeHUD(size, visible, avoiding),
            OverlayLayout::clamp({origin(random), origin(random), size.width, size.height}, visible),
        };
        for (const Rect& frame : frames) {
            ASSERT_GE(frame.width, 1) << i;
            ASSERT_GE(frame.height, 1) << i;
            ASSERT_TRUE(visible.contains(frame))
                << i << ": " << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height << " in "
                << visible.x << "," << visible.y << " " << visible.width << "x" << visible.height;
        }
    }
}

}  // namespace
}  // namespace korvix_app::overlays
