#include "app/core/strip/stage_layout.h"

#include <gtest/gtest.h>

namespace korvix_app::strip {
namespace {

StripModel::Column column(double start, double weight) {
    StripModel::Column c;
    c.id = "c";
    c.start = start;
    c.weight = weight;
    return c;
}

TEST(StageLayout, TilesOfLiveAndSpacedModels) {
    StripModel live;
    const StageLayout stage(live, {100, 1000, 600}, 2, {10, 20, 400, 100});
    // A one-point column at scale 2 gets the 6-point floor, 2 points long after the inset.
    EXPECT_EQ(stage.rect(column(100, 1)), (geometry::Rect{12, 25, 2, 90}));
    EXPECT_EQ(stage.rect(column(150, 50)), (geometry::Rect{112, 25, 96, 90}));

    StripModel spaced;
    spaced.spacing = StripModel::Spacing{8, 10};
    const StageLayout spacedStage(spaced, {100, 1000, 600}, 2, {10, 20, 400, 100});
    EXPECT_EQ(spacedStage.rect(column(100, 1)), (geometry::Rect{10, 40, 2, 60}));

    StripModel vertical;
    vertical.vertical = true;
    const StageLayout verticalStage(vertical, {0, 1000, 600}, 0.5, {0, 0, 100, 300});
    EXPECT_EQ(verticalStage.rect(column(40, 100)), (geometry::Rect{5, 22, 90, 46}));

    // Too small for the inset: the null rectangle, and no content segment.
    const StageLayout flat(live, {0, 1000, 600}, 1, {0, 0, 400, 8});
    EXPECT_TRUE(flat.rect(column(0, 100)).isNull());
    EXPECT_FALSE(flat.contentSegment(column(0, 100)));
}

TEST(StageLayout, SpatialFramesAreFractionsOfTheScreen) {
    StripModel model;
    auto c = column(0, 1);
    c.spatialFrame = geometry::Rect{0.5, 0, 0.5, 1};
    for (double scale : {0.1, 1.0, 7.0}) {
        const StageLayout stage(model, {-500, 10, 10}, scale, {10, 20, 200, 100});
        EXPECT_EQ(stage.rect(c), (geometry::Rect{110, 20, 100, 100}));
    }
    c.spatialFrame = geometry::Rect{1, 1, -0.5, -1};  // read standardised
    EXPECT_EQ(StageLayout(model, {}, 1, {10, 20, 200, 100}).rect(c), (geometry::Rect{110, 20, 100, 100}));
}

TEST(StageLayout, ContentSitsInTheLargerPartOfAStraddlingTile) {
    struct Case {
        Segment tile;
        Segment screen;
        std::optional<Segment> expected;
    };
    const Case cases[] = {
        {{-50, 150}, {0, 300}, Segment{54, 200}},
        {{250, 400}, {0, 300}, Segment{54, 150}},
        {{-10, 310}, {0, 300}, Segment{14, 306}},
        {{-24, 24}, {0, 100}, Segment{0, 20}},   // equal pieces: the first
        {{-4, 100}, {0, 300}, Segment{8, 104}},  // nothing before the screen
        {{10, 200}, {0, 300}, std::nullopt},     // inside
        {{300, 400}, {0, 300}, std::nullopt},    // outside, touching
        {{-100, 0}, {0, 300}, std::nullopt},
        {{-2, 3}, {0, 300}, std::nullopt},  // too short on both sides of the margin
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StageLayout::contentSegment(c.tile, c.screen, 4), c.expected)
            << c.tile.lower << "..." << c.tile.upper;
    }

    // Through the tile of a column: a horizontal tile straddling the left edge.
    StripModel live;
    const StageLayout stage(live, {0, 300, 100}, 1, {0, 0, 300, 100});
    EXPECT_EQ(stage.contentSegment(column(-52, 204)), (Segment{54, 200}));  // tile -50...150
    EXPECT_EQ(stage.contentSegment(column(0, 100)), std::nullopt);
}

}  // namespace
}  // namespace korvix_app::strip
