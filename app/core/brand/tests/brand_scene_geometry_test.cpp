/*
 * Checks the pane layout, the pointer offset and the mark's proportions against numbers worked out
 * by hand. Most scene tests start from onboardingInput and change one or two inputs, then look
 * panes up by index with scenePaneAt, since a pane's position in the list depends on which ones
 * were dropped.
 */
#include "app/core/brand/brand_scene_geometry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace korvix_app::brand {
namespace {

// The result points into the layout passed in, so it lives only as long as that layout. With a
// temporary layout it has to be used within the same expression, as the entrance test does by
// copying rect.x at once.
const BrandPane* scenePaneAt(const BrandSceneLayout& layout, std::int64_t index) {
    auto found = std::find_if(layout.panes.begin(), layout.panes.end(), [&](const auto& p) { return p.index == index; });
    return found == layout.panes.end() ? nullptr : &*found;
}

// A clear share of 0 switches off the clear line, so panes fade at both edges. Height 500 gives
// panes of 500 * 0.46 = 230 by 230 * 0.74 = 170.2.
BrandSceneInput onboardingInput() {
    BrandSceneInput in;
    in.panes = 7;
    in.focus = 1;
    in.clearShare = 0;
    in.centreShare = 0.5;
    in.size = {800, 500};
    return in;
}

TEST(BrandScene, TheFocusedPaneStandsCentredLiftedAndHighlightedOnceSettled) {
    auto layout = layoutBrandScene(onboardingInput());
    const BrandPane* focus = scenePaneAt(layout, 1);
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->highlighted);
    // The count proves that no other pane is highlighted, which the check on pane 1 alone would
    // not show.
    EXPECT_EQ(std::count_if(layout.panes.begin(), layout.panes.end(), [](auto& p) { return p.highlighted; }), 1);
    // Height 500: horizon 450, pane 230 high, 170.2 wide, centred on x = 400, 8 % taller.
    EXPECT_DOUBLE_EQ(layout.horizon, 450);
    EXPECT_DOUBLE_EQ(focus->rect.x + 170.2 / 2, 400);
    EXPECT_DOUBLE_EQ(focus->rect.height, 230 * 1.08);
    EXPECT_DOUBLE_EQ(focus->rect.y + focus->rect.height, 450);  // on the horizon
    EXPECT_DOUBLE_EQ(focus->lean, 0);
    // The proportional radius would be 170.2 * 0.12 = 20.4, so the cap of 8 applies.
    EXPECT_DOUBLE_EQ(focus->radius, 8);
    // Farther panes shrink and lean away from the centre line.
    const BrandPane* right = scenePaneAt(layout, 2);
    ASSERT_TRUE(right);
    EXPECT_LT(right->rect.width, focus->rect.width);
    EXPECT_LT(right->lean, 0);
    // The lean has the opposite sign to the distance from the centre line, so a pane on the left
    // leans positively.
    EXPECT_GT(scenePaneAt(layout, 0)->lean, 0);
}

TEST(BrandScene, HalvesRoundAwayFromZeroAndTheRowStandsBetweenPanes) {
    auto in = onboardingInput();
    // A focus of 1.5 rounds to 2, so the highlight moves to pane 2 although both panes are equally
    // far from the centre line.
    in.focus = 1.5;
    auto layout = layoutBrandScene(in);
    ASSERT_TRUE(scenePaneAt(layout, 2));
    EXPECT_TRUE(scenePaneAt(layout, 2)->highlighted);
    EXPECT_FALSE(scenePaneAt(layout, 1)->highlighted);
    // The centre line falls in the middle of the gap between panes 1 and 2.
    const double pitch = 170.2 * 1.16;
    EXPECT_NEAR(scenePaneAt(layout, 1)->rect.x + 170.2 / 2, 400 - pitch / 2, 1e-9);
    EXPECT_EQ(highlightedPane(-0.5), -1);
    EXPECT_EQ(highlightedPane(2.49), 2);
}

TEST(BrandScene, TheEntranceSlidesHalfAPitchAndThePointerLeansTheRow) {
    auto in = onboardingInput();
    const double settledX = scenePaneAt(layoutBrandScene(in), 1)->rect.x;
    in.settle = 0;
    // With settle at 0 the row starts half a pitch to the left: 0.5 * 197.432 = 98.716.
    EXPECT_NEAR(scenePaneAt(layoutBrandScene(in), 1)->rect.x, settledX - 0.5 * 170.2 * 1.16, 1e-9);
    in.settle = 1;
    in.pointer = {1, -1};
    auto leaning = layoutBrandScene(in);
    EXPECT_DOUBLE_EQ(scenePaneAt(leaning, 1)->rect.x, settledX + 6);
    // The pointer at the top edge raises the horizon by 3, from 450 to 447.
    EXPECT_DOUBLE_EQ(leaning.horizon, 447);
}

TEST(BrandScene, PanesFadeAtTheClearLineOrAtBothEdges) {
    // No clear line: both edges fade, nothing past them is drawn.
    auto layout = layoutBrandScene(onboardingInput());
    const double w0 = 170.2;
    for (const auto& pane : layout.panes) {
        EXPECT_GT(pane.rect.x, -w0);
        EXPECT_LT(pane.rect.x, 800 + w0);
        const double expected = std::clamp(std::min((800 - pane.rect.x) / w0, (pane.rect.x + w0) / w0), 0.0, 1.0);
        EXPECT_DOUBLE_EQ(pane.opacity, expected);
    }
    // The first pane kept is -1 at x = -79.964 with opacity of about 0.53; the last is 4 at x =
    // 907.196, past the right edge, with opacity clamped to 0.
    EXPECT_LT(layout.panes.front().opacity, 1);
    EXPECT_LT(layout.panes.back().opacity, 1);
    // At most panes + 21 candidates, drawn back to front in index order.
    EXPECT_LE(layout.panes.size(), 28u);
    EXPECT_TRUE(std::is_sorted(layout.panes.begin(), layout.panes.end(),
                               [](auto& a, auto& b) { return a.index < b.index; }));

    // A clear line at 0.3: nothing left of it, the first ones right of it fade in.
    auto in = onboardingInput();
    in.clearShare = 0.3;
    layout = layoutBrandScene(in);
    // Guards the calls to front() below, which need at least one pane.
    ASSERT_FALSE(layout.panes.empty());
    for (const auto& pane : layout.panes) EXPECT_GT(pane.rect.x, 240);
    // Pane 0 at 117.468 lies left of 240 and is dropped, so the front pane is 1 at 314.9 with
    // opacity 74.9 / 170.2, about 0.44.
    EXPECT_DOUBLE_EQ(layout.panes.front().opacity, std::clamp((layout.panes.front().rect.x - 240) / w0, 0.0, 1.0));
}

TEST(BrandScene, CompactProportionsAndDefaultLines) {
    BrandSceneInput in;
    in.compact = true;
    in.focus = 0;
    in.size = {300, 100};
    auto layout = layoutBrandScene(in);
    EXPECT_DOUBLE_EQ(layout.horizon, 86);
    // No centre share is set, so the compact default applies: 300 * 0.66 = 198.
    EXPECT_DOUBLE_EQ(layout.centreLine, 198);
    const BrandPane* focus = scenePaneAt(layout, 0);
    ASSERT_TRUE(focus);
    EXPECT_DOUBLE_EQ(focus->rect.height, 62 * 1.08);
    // A zero-sized scene draws nothing and does not divide by zero.
    in.size = {0, 0};
    EXPECT_TRUE(layoutBrandScene(in).panes.empty());
}

TEST(BrandScene, PointerOffsetsRunFromMinusOneToOneOnceTheSizeIsKnown) {
    EXPECT_EQ(pointerOffset({0, 500}, {800, 500}), (PointerOffset{-1, 1}));
    EXPECT_EQ(pointerOffset({400, 250}, {800, 500}), (PointerOffset{0, 0}));
    EXPECT_EQ(pointerOffset({10, 10}, {0, 500}), std::nullopt);
    EXPECT_EQ(pointerOffset({10, 10}, {800, 0}), std::nullopt);
}

// The sizes 47 and 48 sit on either side of the threshold, which itself counts as detailed.
TEST(LiftMark, DetailFromFortyEightPointsAndABorderOfOneScreenPoint) {
    auto small = LiftMarkGeometry::forSize(47);
    EXPECT_FALSE(small.detailed);
    EXPECT_EQ(small.columnRadius, 24);
    auto large = LiftMarkGeometry::forSize(48);
    EXPECT_TRUE(large.detailed);
    EXPECT_EQ(large.columnRadius, 32);
    EXPECT_DOUBLE_EQ(LiftMarkGeometry::forSize(30).point * 30 / 824, 1);
    EXPECT_DOUBLE_EQ(LiftMarkGeometry::forSize(128).point, 824.0 / 128);
}

}  // namespace
}  // namespace korvix_app::brand
