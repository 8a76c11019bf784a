/*
 * Pins down the edge cases of the rectangle operations: negative sizes, the null rectangle, and
 * edges that just touch.
 */
#include "app/core/geometry/geometry.h"

#include <gtest/gtest.h>

namespace korvix_app::geometry {
namespace {

TEST(Rect, StandardisesInsetsAndIntersectsLikeThePlatform) {
    // The origin is the far corner here: 10 - 4 = 6 and 20 - 6 = 14 give the minimum corner.
    const Rect flipped{10, 20, -4, -6};
    EXPECT_EQ(flipped.standardized(), (Rect{6, 14, 4, 6}));
    EXPECT_EQ(flipped.minX(), 6);
    EXPECT_EQ(flipped.maxY(), 20);

    EXPECT_EQ((Rect{0, 0, 100, 50}).insetBy(2, 5), (Rect{2, 5, 96, 40}));
    EXPECT_EQ((Rect{0, 0, 100, 50}).insetBy(0, -12), (Rect{0, -12, 100, 74}));
    EXPECT_EQ((Rect{0, 0, 100, 50}).insetBy(50, 0), (Rect{50, 0, 0, 50}));  // exactly no width left
    // 3 - 2 * 2 = -1, so no rectangle is left.
    EXPECT_TRUE((Rect{0, 0, 3, 50}).insetBy(2, 0).isNull());
    EXPECT_TRUE(Rect::null().insetBy(-10, -10).isNull());

    const Rect a{0, 0, 10, 10};
    EXPECT_TRUE(a.intersects({5, 5, 10, 10}));
    EXPECT_FALSE(a.intersects({10, 0, 10, 10}));  // a shared edge only
    EXPECT_FALSE(a.intersects(Rect::null()));
    EXPECT_FALSE(a.intersects({2, 2, 0, 4}));  // no area
    EXPECT_TRUE(a.contains({0, 0, 10, 10}));
    // Starts inside, but its right edge at 11 passes 10.
    EXPECT_FALSE(a.contains({1, 1, 10, 1}));
}

TEST(Rect, IntersectsAndRoundsOutward) {
    const Rect a{0, 0, 100, 50};
    EXPECT_EQ(a.intersection({60, 40, 100, 100}), (Rect{60, 40, 40, 10}));
    EXPECT_EQ(a.intersection({110, 0, 10, 10}), Rect::null()) << "apart";
    EXPECT_EQ(a.intersection({100, 0, 10, 10}), (Rect{100, 0, 0, 10})) << "a shared edge: no width";
    // Standardises to x 80 to 120 and y 30 to 60, then is cut at 100 and 50.
    EXPECT_EQ(a.intersection({120, 60, -40, -30}), (Rect{80, 30, 20, 20})) << "standardised first";
    EXPECT_EQ(a.intersection(Rect::null()), Rect::null());

    // The edges 10.2 and 30.3 go to 10 and 31, and -3.5 and 3.5 to -4 and 4.
    EXPECT_EQ((Rect{10.2, -3.5, 20.1, 7.0}).integral(), (Rect{10, -4, 21, 8}));
    EXPECT_EQ((Rect{-0.5, 0, 1, 1}).integral(), (Rect{-1, 0, 2, 1}));
    EXPECT_EQ((Rect{3, 4, 5, 6}).integral(), (Rect{3, 4, 5, 6}));
    EXPECT_TRUE(Rect::null().integral().isNull());
}

}  // namespace
}  // namespace korvix_app::geometry
