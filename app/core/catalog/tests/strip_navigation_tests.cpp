#include "app/core/catalog/strip_navigation.h"

#include <gtest/gtest.h>

#include <climits>

namespace korvix_app::catalog {
namespace {

TEST(StripNavigationNeighbour, StepsBetweenColumnFrontsWithoutWrapping) {
    const std::vector<StripNavigation::Column> strip = {{{3}, 3}, {{7, 8}, 8}, {{9}, 9}};
    struct Case {
        std::optional<std::int64_t> window;
        int step;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {7, 1, 9},
        {7, -1, 3},
        {8, 1, 9},                // any window of a column stands for it
        {9, 1, std::nullopt},     // no wrap at the end
        {3, -1, std::nullopt},    // nor at the start
        {3, 2, 9},
        {std::nullopt, -1, 9},    // no window: backwards starts at the last column
        {std::nullopt, 1, 3},
        {42, 1, 3},               // a window in no column counts as none
        {42, -3, 9},
        {7, 0, std::nullopt},
        {7, INT_MAX, std::nullopt},
        {7, INT_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.window.value_or(-1) << " step " << c.step);
        EXPECT_EQ(StripNavigation::neighbour(c.window, strip, c.step), c.expected);
    }
    EXPECT_EQ(StripNavigation::neighbour(std::nullopt, {}, 1), std::nullopt);
}

TEST(StripNavigationNeighbour, AWindowListedTwiceIsFoundInTheFirstColumn) {
    const std::vector<StripNavigation::Column> strip = {{{1}, 1}, {{5}, 5}, {{5, 6}, 6}, {{2}, 2}};
    EXPECT_EQ(StripNavigation::neighbour(5, strip, 1), 6);
    EXPECT_EQ(StripNavigation::neighbour(5, strip, -1), 1);
}

}  // namespace
}  // namespace korvix_app::catalog
