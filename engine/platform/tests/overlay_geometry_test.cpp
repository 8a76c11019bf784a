// Overlay geometry: the coordinate flip, which screens a cut-out touches, and
// where the views draw.

#include <gtest/gtest.h>

#include "engine/platform/overlay_geometry.h"

namespace korvix_engine::platform {
namespace {

using macos::Rect;

TEST(OverlayGeometry, ACutOutAcrossTwoScreensLandsInEachScreensOwnCoordinates) {
    // Primary 1000x800 at the origin; a second 500x400 screen to its right, top-aligned
    // (AppKit y = 800 - 400).
    const Rect primary{{0, 0}, {1000, 800}};
    const Rect right{{1000, 400}, {500, 400}};
    const Rect focused{{900, 100}, {300, 200}};  // engine coordinates, top left
    // The flip needs the primary screen's height, because AppKit measures y upwards from its
    // bottom edge: 800 - 100 - 200 = 500.
    const Rect appkit = to_appkit(focused, 800);
    EXPECT_EQ(appkit, (Rect{{900, 500}, {300, 200}}));
    // ASSERT stops the test here, as view coordinates are of interest just for screens the cut-out
    // touches.
    ASSERT_TRUE(overlaps_strictly(appkit, primary));
    ASSERT_TRUE(overlaps_strictly(appkit, right));
    EXPECT_EQ(to_view(appkit, primary), (Rect{{900, 100}, {300, 200}}));
    // x is 900 - 1000 = -100, so the part on the other screen stays in the rectangle. y is the
    // distance between the top edges: 800 - 700 = 100.
    EXPECT_EQ(to_view(appkit, right), (Rect{{-100, 100}, {300, 200}}));  // not clipped
}

// The first rectangle shares the edge x = 100 and the second the edge y = 0, so neither has any
// area in common with the screen. One unit of overlap is enough, as in the third.
TEST(OverlayGeometry, TouchingEdgesDoNotOverlap) {
    const Rect screen{{0, 0}, {100, 100}};
    EXPECT_FALSE(overlaps_strictly(Rect{{100, 0}, {50, 50}}, screen));
    EXPECT_FALSE(overlaps_strictly(Rect{{0, -50}, {50, 50}}, screen));
    EXPECT_TRUE(overlaps_strictly(Rect{{99, 0}, {50, 50}}, screen));
}

TEST(OverlayGeometry, TheHoleGrowsByHalfTheBorderAndIsSquareWithoutOne) {
    const Rect bounds{{0, 0}, {800, 600}};
    const Rect cutout{{10, 20}, {100, 50}};
    const auto plain = dim_drawing(bounds, cutout, std::nullopt);
    EXPECT_EQ(plain.hole, cutout);
    EXPECT_EQ(plain.hole_radius, 0);
    EXPECT_FALSE(plain.stroke);

    // A border 4 wide moves each side of the hole out by 2, so 10 becomes 8 and the width 100
    // becomes 104. The stroke stays on the original cut-out, so its outer edge meets the hole.
    const auto framed = dim_drawing(bounds, cutout, macos::DimBorder{{1, 1, 1, 1}, 4, 8});
    EXPECT_EQ(framed.hole, (Rect{{8, 18}, {104, 54}}));
    EXPECT_EQ(framed.hole_radius, 8);
    EXPECT_EQ(framed.stroke, cutout);
    EXPECT_FALSE(dim_drawing(bounds, std::nullopt, macos::DimBorder{}).hole);
}

TEST(OverlayGeometry, FlashTextIsInsetOrCentredByItsMeasuredWidth) {
    const Rect bounds{{0, 0}, {400, 80}};
    const auto normal = flash_drawing(bounds, {1000, 36}, 1.0f, false);
    // The plain text ignores its measured width of 1000: it gets 400 - 2 * 24 = 352, centred
    // vertically at (80 - 36) / 2 = 22.
    EXPECT_EQ(normal.text, (Rect{{24, 22}, {352, 36}}));
    EXPECT_EQ(normal.corner_radius, 40);
    EXPECT_EQ(normal.font, (macos::Font{30, false, false}));

    const auto emphasized = flash_drawing(bounds, {100, 40}, 0.5f, true);
    // Emphasized text uses its measured width and is centred: (400 - 100) / 2 = 150.
    EXPECT_EQ(emphasized.text, (Rect{{150, 20}, {100, 40}}));
    EXPECT_EQ(emphasized.corner_radius, 24);
    EXPECT_TRUE(emphasized.font.bold);
    EXPECT_DOUBLE_EQ(emphasized.font.size, 0.62 * 80);
    EXPECT_FLOAT_EQ(static_cast<float>(emphasized.background_alpha), 0.44f);

    // 30 - 48 would be negative, so the width is held at 1.
    EXPECT_EQ(flash_drawing(Rect{{0, 0}, {30, 10}}, {5, 5}, 1, false).text.size.width, 1);
}

}  // namespace
}  // namespace korvix_engine::platform
