/*
 * Checks how a strip is fitted onto a stage and how its columns are dressed there: the scale and
 * centred screen, the dimming of columns mostly off screen, the glow under a focused column and
 * the spacing inside a stack. Most tests walk a table of cases whose expected values are worked
 * out by hand from a viewport 1000 points long and 600 across.
 */
#include "app/core/strip/stage_geometry.h"

#include <gtest/gtest.h>

namespace korvix_app::strip {
namespace {

// One window per column, with an id taken from the whole part of `start`; columns starting within
// the same point would share an id.
StripModel::Column geometryColumn(double start, double weight, bool focused = false) {
    StripModel::Column c;
    c.id = "c" + std::to_string(int(start));
    c.start = start;
    c.weight = weight;
    c.windows = {{1, "b", "macwindow", "A", focused}};
    return c;
}

TEST(StageGeometry, ScaleAndScreenFollowTheAxisTheShareAndTheViewport) {
    StripModel model;
    model.viewport = StripModel::Viewport{0, 1000, 600};
    struct Case {
        const char* what;
        bool vertical;
        bool spatial;
        std::optional<double> share;
        geometry::Size stage;
        double scale;
        geometry::Rect screen;
    };
    const Case cases[] = {
        // 0.56 x 300 / 1000 = 0.168 against (120 - 20) / 600 = 0.1667: the height decides.
        {"horizontal", false, false, std::nullopt, {300, 120}, 100.0 / 600, {(300 - 1000.0 / 6) / 2, 10, 1000.0 / 6, 100}},
        {"horizontal, wide", false, false, std::nullopt, {300, 400}, 0.168, {66, 149.6, 168, 100.8}},
        {"given share", false, false, 0.3, {300, 400}, 0.09, {105, 173, 90, 54}},
        {"fixed layout takes 0.9", false, true, std::nullopt, {300, 400}, 0.27, {15, 119, 270, 162}},
        // Vertical: 0.5 x 400 / 1000 = 0.2 along against 0.56 x 300 / 600 = 0.28 across.
        {"vertical", true, false, std::nullopt, {300, 400}, 0.2, {90, 100, 120, 200}},
        {"too small: never below 0.001", false, false, std::nullopt, {300, 10}, 0.001, {149.5, 4.7, 1, 0.6}},
    };
    // The scale is the smaller of the two fits, and the scaled viewport is centred on the stage.
    // For the wide case 0.56 x 300 / 1000 = 0.168 beats 380 / 600, so the screen is 168 x 100.8 at
    // x (300 - 168) / 2 = 66. In the last case 10 - 20 is negative, which is why a floor is
    // needed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StripModel m = model;
        m.vertical = c.vertical;
        m.columns = {geometryColumn(0, 500)};
        if (c.spatial) m.columns[0].spatialFrame = geometry::Rect{0, 0, 1, 1};
        auto layout = StageGeometry::layout(m, c.stage, c.share);
        ASSERT_TRUE(layout);
        EXPECT_NEAR(layout->scale, c.scale, 1e-9);
        EXPECT_NEAR(layout->screen.x, c.screen.x, 1e-9);
        EXPECT_NEAR(layout->screen.y, c.screen.y, 1e-9);
        EXPECT_NEAR(layout->screen.width, c.screen.width, 1e-9);
        EXPECT_NEAR(layout->screen.height, c.screen.height, 1e-9);
    }
}

TEST(StageGeometry, ViewportsUnderOnePointAreNotDividedByAndNoViewportMeansNoStage) {
    StripModel model;
    model.viewport = StripModel::Viewport{0, 0.5, 0.5};
    auto layout = StageGeometry::layout(model, {300, 120}, std::nullopt);
    ASSERT_TRUE(layout);
    EXPECT_DOUBLE_EQ(layout->scale, 100);  // min(0.56 x 300, 120 - 20), undivided
    // The viewport supplies the lengths the scale is derived from, so without one the result is
    // empty, not a default stage.
    model.viewport.reset();
    EXPECT_FALSE(StageGeometry::layout(model, {300, 120}, std::nullopt));
}

TEST(StageGeometry, ColumnsHalfOrLessOnTheScreenAreDimmed) {
    const StripModel::Viewport view{0, 1000, 600};
    struct Case {
        StripModel::Column geometryColumn;
        bool branded;
        double opacity;
    };
    // The start lies far off screen on purpose of the case: a column with a spatial frame keeps
    // full opacity whatever its start says.
    auto spatial = geometryColumn(-5000, 100);
    spatial.spatialFrame = geometry::Rect{0, 0, 1, 1};
    const Case cases[] = {
        {geometryColumn(900, 200), false, 0.42},    // exactly half
        {geometryColumn(900, 200), true, 0.72},
        {geometryColumn(899, 200), false, 1},       // just over half
        {geometryColumn(-150, 200), false, 0.42},   // a quarter on the leading side
        {geometryColumn(2000, 200), true, 0.72},    // off screen
        {geometryColumn(500, 0.5), false, 0.42},    // under one point: the visible length itself
        {spatial, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometryColumn.start);
        // The visible share decides: 900 with length 200 shows 100 of 200, exactly half, and is
        // dimmed, while 899 shows 101 and is not. Dimming gives 0.72 on a branded stage and 0.42
        // otherwise.
        EXPECT_EQ(StageGeometry::columnOpacity(c.geometryColumn, view, c.branded), c.opacity);
    }
}

TEST(StageGeometry, TheGlowLiesUnderTheFirstFocusedColumnOfATranslucentBrandedStage) {
    StripModel model;
    model.viewport = StripModel::Viewport{0, 1000, 600};
    model.columns = {geometryColumn(0, 400), geometryColumn(400, 300, true), geometryColumn(700, 300, true)};
    // The third column is focused too, but its tile is centred at 85, so a centre of 55 proves
    // that the first focused one was taken.
    const StageLayout layout(model, *model.viewport, 0.1, {0, 0, 100, 60});
    auto glow = StageGeometry::glow(model, layout, true, false);
    ASSERT_TRUE(glow);
    // The second geometryColumn's tile: x 40 + 2, width 30 - 4, y 5, height 50.
    EXPECT_DOUBLE_EQ(glow->radius, 45);
    EXPECT_DOUBLE_EQ(glow->center.x, 55);
    EXPECT_DOUBLE_EQ(glow->center.y, 30);
    EXPECT_DOUBLE_EQ(glow->ellipse.x, 10);
    EXPECT_NEAR(glow->ellipse.y, -1.5, 1e-9);
    EXPECT_DOUBLE_EQ(glow->ellipse.width, 90);
    // The ellipse is twice the radius wide and 0.7 of that high, centred on the tile: 30 - 63 / 2
    // = -1.5, so it may reach past the screen's edge.
    EXPECT_DOUBLE_EQ(glow->ellipse.height, 63);
    EXPECT_FALSE(StageGeometry::glow(model, layout, false, false));
    EXPECT_FALSE(StageGeometry::glow(model, layout, true, true));  // reduce transparency
    for (auto& c : model.columns) c.windows[0].focused = false;
    EXPECT_FALSE(StageGeometry::glow(model, layout, true, false));
}

TEST(StageGeometry, StackSpacingIsTheScaledGapOfSpacedModels) {
    StripModel model;
    // Without a spacing the result is 3 at this scale; with one it is the gap times the scale, 12
    // x 0.2 = 2.4, and the padding plays no part.
    EXPECT_EQ(StageGeometry::stackSpacing(model, 0.2), 3);
    model.spacing = StripModel::Spacing{12, 10};
    EXPECT_DOUBLE_EQ(StageGeometry::stackSpacing(model, 0.2), 2.4);
}

}  // namespace
}  // namespace korvix_app::strip
