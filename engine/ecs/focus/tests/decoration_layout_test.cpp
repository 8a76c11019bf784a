// The numbers behind flash messages, the focus border and the menu's width share.

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <vector>

#include "engine/ecs/focus/decoration_layout.h"

namespace korvix_engine::focus {
namespace {

using namespace std::chrono_literals;

TEST(FlashChoice, TheMessageWithTheMostTimeLeftStaysAndTiesGoToTheNewest) {
    EXPECT_EQ(newest_flash({}), std::nullopt);
    // Each result is an index into the list. Here two seconds left beats one, although the other
    // candidate carries the later arrival, 9 against 5.
    const std::vector<FlashCandidate> longer_first = {{2s, 5}, {1s, 9}};
    EXPECT_EQ(newest_flash(longer_first), 0u);
    const std::vector<FlashCandidate> same_time = {{1s, 9}, {1s, 5}};  // arrived later: the first
    EXPECT_EQ(newest_flash(same_time), 0u);
    const std::vector<FlashCandidate> same_frame = {{1s, 5}, {1s, 5}};  // queued together: the one met last
    EXPECT_EQ(newest_flash(same_frame), 1u);
}

TEST(FlashBox, ShortTextIsASquareLongerTextFollowsItsWidth) {
    EXPECT_EQ(code_point_count("3"), 1u);
    EXPECT_EQ(code_point_count("Ⅻ3"), 2u);  // three bytes and one byte
    EXPECT_EQ(code_point_count("Workspace 3"), 11u);

    // Up to two code points the box is 150 square, even for a text 500 wide. From three on, the
    // cases fit the text's width plus 48, held between 140 and 780: 150 gives 198, 20 + 48 = 68 is
    // raised to 140, and 900 + 48 = 948 is cut to 780. A width that is not a number ends at the
    // lower bound.
    struct Case {
        std::size_t points;
        double width;
        layout::Size expected;
    } cases[] = {
        {1, 0, {150, 150}},  {2, 500, {150, 150}}, {3, 20, {140, 64}},
        {11, 150, {198, 64}}, {40, 900, {780, 64}}, {5, std::numeric_limits<double>::quiet_NaN(), {140, 64}},
    };
    for (const Case& c : cases) EXPECT_EQ(flash_size(c.points, c.width), c.expected) << c.points << " " << c.width;

    // 20 points in from the right edge, 20 below the menu bar.
    const layout::Rect below_menu_bar{{1728, 24}, {3456, 1117}};
    EXPECT_EQ(flash_origin(below_menu_bar, {150, 150}), (layout::Point{3456 - 20 - 150, 44}));
    EXPECT_EQ(flash_origin(below_menu_bar, {198, 64}), (layout::Point{3456 - 20 - 198, 44}));
}

TEST(FlashBox, FadesLinearlyOverItsDuration) {
    EXPECT_FLOAT_EQ(flash_opacity(0s, 2s), 1.0f);
    // A quarter of the two seconds has passed, so three quarters of the opacity is left.
    EXPECT_FLOAT_EQ(flash_opacity(500ms, 2s), 0.75f);
    EXPECT_FLOAT_EQ(flash_opacity(2s, 2s), 0.0f);
    EXPECT_FLOAT_EQ(flash_opacity(0s, 0s), 0.0f);  // a zero duration is drawn fully transparent
}

TEST(FocusBorder, RuleRadiusThenConfiguredThenSystemThenTen) {
    EXPECT_DOUBLE_EQ(border_corner_radius(4.0, 12.0, 8.0), 4.0);
    EXPECT_DOUBLE_EQ(border_corner_radius(std::nullopt, 12.0, 8.0), 12.0);
    // A negative configured radius becomes 0; it still counts as configured, so the system's 8 is
    // not used.
    EXPECT_DOUBLE_EQ(border_corner_radius(std::nullopt, -3.0, 8.0), 0.0);
    EXPECT_DOUBLE_EQ(border_corner_radius(std::nullopt, std::nullopt, 8.0), 8.0);
    EXPECT_DOUBLE_EQ(border_corner_radius(std::nullopt, std::nullopt, std::nullopt), 10.0);

    EXPECT_FLOAT_EQ(dim_amount(std::nullopt), 0.0f);
    EXPECT_FLOAT_EQ(dim_amount(0.3f), 0.3f);
    // Amounts above 1 are capped at 1, while an unset amount and one that is not a number both
    // mean no dimming.
    EXPECT_FLOAT_EQ(dim_amount(1.7f), 1.0f);
    EXPECT_FLOAT_EQ(dim_amount(std::numeric_limits<float>::quiet_NaN()), 0.0f);

    EXPECT_DOUBLE_EQ(usable_share(864, 1728), 0.5);
    // A display without width yields a share of 0 instead of a division by zero.
    EXPECT_DOUBLE_EQ(usable_share(864, 0), 0.0);
}

}  // namespace
}  // namespace korvix_engine::focus
