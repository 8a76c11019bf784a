#include "app/core/geometry/geometry.h"

#include <gtest/gtest.h>

namespace korvix_app::geometry {
namespace {

TEST(Rect, StandardisesInsetsAndIntersectsLikeThePlatform) {
    const Rect flipped{10, 20, -4, -6};
    EXPECT_EQ(flipped.standardized(), (Rect{6, 14, 4, 6}));
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.maxY(), 20);

    EXPECT_EQ((Rect{0, 0, 100, 50}).insetBy(2, 5), (Rect{2, 5, 96, 40}));
    EXPECT_EQ((Rect{0, 0, 100, 50}).insetBy(0, -12), (Rect{0, -12, 100, 74}));
    EXPECT_EQ((Rect{0, 0, 100, 50}).insetBy(50, 0), (Rect{50, 0, 0, 50}));  // exactly no width left
    EXPECT_TRUE((Rect{0, 0, 3, 50}).insetBy(2, 0).isNull());
    EXPECT_TRUE(Rect::null().insetBy(-10, -10).isNull());

    const Rect a{0, 0, 10, 10};
    EXPECT_TRUE(a.intersects({5, 5, 10, 10}));
    EXPECT_FALSE(a.intersects({10, 0, 10, 10}));  // a shared edge only
    EXPECT_FALSE(a.intersects(Rect::null()));
    EXPECT_FALSE(a.intersects({2, 2, 0, 4}));  // no area
    EXPECT_TRUE(a.contains({0, 0, 10, 10}));
    EXPECT_FALSE(a.contains({1, 1, 10, 1}));
}

}  // namespace
}  // namespace korvix_app::geometry
