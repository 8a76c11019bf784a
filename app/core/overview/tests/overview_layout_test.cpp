#include "app/core/overview/overview_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace korvix_app::overview {
namespace {

using geometry::Rect;

TEST(OverviewLayout, NeverEnlargesAndCentresInTheWholeCanvas) {
    const OverviewLayout one({{0, 1000}}, {0, 1000, 800}, {1200, 900}, false, 48);
    EXPECT_EQ(one.scale, 1);
    ASSERT_EQ(one.items.size(), 1u);
    EXPECT_EQ(one.items[0], (OverviewLayout::Item{0, {100, 50, 1000, 800}}));
    EXPECT_EQ(one.screen, (Rect{100, 50, 1000, 800}));

    // Wider than the canvas: scaled down on the main axis, centred on both.
    const OverviewLayout wide({{-1000, 1000}, {0, 1500}, {1500, 1500}}, {0, 1500, 900}, {1200, 900}, false, 48);
    EXPECT_DOUBLE_EQ(wide.scale, (1200.0 - 96) / 4000);
    EXPECT_DOUBLE_EQ(wide.items[0].rect.x, 48);
    EXPECT_DOUBLE_EQ(wide.items[2].rect.x + wide.items[2].rect.width, 1200 - 48);
    EXPECT_DOUBLE_EQ(wide.items[0].rect.y, (900 - 900 * wide.scale) / 2);
    EXPECT_DOUBLE_EQ(wide.screen.x, 48 + 1000 * wide.scale);

    // A vertical strip runs down the canvas; every column gets the full cross size.
    const OverviewLayout tall({{0, 400}, {400, 400}}, {0, 800, 600}, {800, 900}, true, 50);
    EXPECT_EQ(tall.scale, 1);
    EXPECT_EQ(tall.items[1].rect, (Rect{100, 450, 600, 400}));

    // A viewport without cross size leaves only the main-axis limit and the ceiling of 1.
    const OverviewLayout flat({{0, 2000}}, {0, 2000, 0}, {1096, 500}, false, 48);
    EXPECT_DOUBLE_EQ(flat.scale, 0.5);
    EXPECT_EQ(flat.items[0].rect.height, 0);

    const OverviewLayout none({}, {0, 1, 900}, {1200, 900}, false, 48);
    EXPECT_TRUE(none.items.empty());
    EXPECT_DOUBLE_EQ(none.scale, (900.0 - 96) / 900);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const OverviewLayout broken({{nan, nan}}, {nan, nan, nan}, {nan, nan}, false, 48);
    EXPECT_EQ(broken.scale, 0.0001);
}

TEST(OverviewLayout, AStripWithoutViewportSpansItsColumns) {
    strip::StripModel model;
    for (double start : {500.0, 1100.0}) {
        strip::StripModel::Column c;
        c.start = start;
        c.weight = 500;
        model.columns.push_back(c);
    }
    const OverviewLayout layout = OverviewLayout::forStrip(model, {2000, 1000});
    // From the first start (500) to the last end (1600): 1100 long, not 1600.
    EXPECT_EQ(layout.screen.width, 1100);
    EXPECT_EQ(layout.screen.x, layout.items[0].rect.x);
    EXPECT_EQ(layout.screen.height, 900);

    model.viewport = strip::StripModel::Viewport{0, 1000, 600};
    EXPECT_EQ(OverviewLayout::forStrip(model, {2000, 1000}).screen.width, 1000);
    EXPECT_EQ(OverviewLayout::forStrip(strip::StripModel{}, {2000, 1000}).screen.width, 1);
}

}  // namespace
}  // namespace korvix_app::overview
