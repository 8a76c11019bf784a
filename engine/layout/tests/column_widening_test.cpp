// Widening a column after one of its windows refused to become narrower.

#include <gtest/gtest.h>

#include "engine/layout/column_widening.h"
#include "engine/layout/geometry.h"
#include "engine/layout/tests/strip_fixture.h"

namespace korvix_engine::layout {
namespace {

using testing::win;

TEST(ColumnWidening, NarrowerRowsWidenAndKeepTheirOwnHeights) {
    // A three-row stack asked to be 500 wide; the middle window stays 620 wide.
    const std::vector<WindowSize> column{{win(1), {500, 300}}, {win(2), {620, 250}}, {win(3), {500, 450}}};
    auto resizes = widen_column_after_refused_resize(column, win(2), {500, 250}, {620, 250});
    EXPECT_EQ(resizes, (std::vector<WindowSize>{{win(1), {620, 300}}, {win(3), {620, 450}}}));
}

TEST(ColumnWidening, NothingWhenTheWindowAlmostObeyed) {
    const std::vector<WindowSize> column{{win(1), {500, 300}}, {win(2), {501, 250}}};
    EXPECT_TRUE(widen_column_after_refused_resize(column, win(2), {500, 250}, {501, 250}).empty());
    // A wider neighbour sets the width the others take.
    const std::vector<WindowSize> wide{{win(1), {800, 300}}, {win(2), {650, 250}}, {win(3), {700, 100}}};
    EXPECT_EQ(widen_column_after_refused_resize(wide, win(2), {600, 250}, {650, 250}),
              (std::vector<WindowSize>{{win(3), {800, 100}}}));
}

TEST(Rounding, HalvesAwayFromZeroAndSaturates) {
    EXPECT_EQ(saturate_i32(std::int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(saturate_i32(std::int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(saturate_i32(-7), -7);
    EXPECT_EQ(round_half_away_clamp_i32(10.5), 11);
    EXPECT_EQ(round_half_away_clamp_i32(-10.5), -11);
    EXPECT_EQ(round_half_away_clamp_i32(1e300), INT32_MAX);
    EXPECT_EQ(round_half_away_clamp_i32(-1e300), INT32_MIN);
    EXPECT_EQ(round_half_away_clamp_i32(std::nan("")), 0);
    // A ratio of the usable width: paddings are not taken off a second time.
    EXPECT_EQ(ratio_extent(0.5, 1512), 756);
}

}  // namespace
}  // namespace korvix_engine::layout
