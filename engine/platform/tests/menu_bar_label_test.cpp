// The status item's pure model: width presets, check marks, Roman numerals and
// the indicator's labels.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/platform/menu_bar_label.h"

namespace korvix_engine::platform {
namespace {

using config::MenubarIndicatorFormat;
using config::MenubarIndicatorStyle;

// Each ratio becomes a whole percentage by rounding, and results below 1 are dropped: 0.005 gives
// 1, while 0.004 rounds to 0 and vanishes. Negative, zero, NaN and infinite ratios are left out
// too, and the repeated 0.5 appears once. Of ten inputs four percentages remain, in ascending
// order.
TEST(MenuBarLabel, PresetRatiosBecomeSortedDistinctPercentages) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> ratios = {0.5, 0.333, 0.5, 0.004, 0.005, -0.5, 0, nan, inf, 1.0};
    EXPECT_EQ(width_percentages(ratios), (std::vector<std::int32_t>{1, 33, 50, 100}));
    EXPECT_TRUE(width_percentages({}).empty());
}

TEST(MenuBarLabel, TheCheckMarkNeedsAManagedWindowWithinOnePercent) {
    // 0.495 is 49.5 percent, half a point from 50, so the item is checked.
    EXPECT_TRUE(width_item_checked(true, 0.495, 50));
    // 48.9 percent is 1.1 points away and falls outside the tolerance.
    EXPECT_FALSE(width_item_checked(true, 0.489, 50));
    // An exact match still shows no mark when the first argument, the managed window, is false.
    EXPECT_FALSE(width_item_checked(false, 0.5, 50));
}

// The largest symbol used is L, so 90 is written as 50 + 40, "LXL", and not with a C. Zero has no
// numeral and gives an empty string.
TEST(MenuBarLabel, RomanNumeralsStopAtFifty) {
    const std::pair<std::uint32_t, std::string> cases[] = {
        {1, "I"}, {4, "IV"}, {9, "IX"}, {14, "XIV"}, {40, "XL"}, {49, "XLIX"}, {90, "LXL"}, {0, ""}};
    for (const auto& [value, text] : cases) EXPECT_EQ(roman_numeral(value), text);
}

// Sets just the style and the format, so the characters keep the defaults of IndicatorStyle. The
// indices count from 0, and `active` is compared with an index value, not with a position in the
// list.
std::vector<IndicatorLabel> labels(MenubarIndicatorStyle style, MenubarIndicatorFormat format,
                                   std::vector<std::uint32_t> indices, std::uint32_t active) {
    IndicatorStyle indicator;
    indicator.style = style;
    indicator.format = format;
    return indicator_labels(indicator, indices, active);
}

TEST(MenuBarLabel, IndicatorStylesAndFormats) {
    using L = IndicatorLabel;
    // Index 1 is shown as 2, followed by a separator and the count of three. The boolean of a
    // label marks the active entry.
    EXPECT_EQ(labels(MenubarIndicatorStyle::Paged, MenubarIndicatorFormat::Default, {0, 1, 2}, 1),
              (std::vector<L>{{"2", true}, {"/", false}, {"3", false}}));
    // An empty list still reads as page 1 of 1.
    EXPECT_EQ(labels(MenubarIndicatorStyle::Paged, MenubarIndicatorFormat::Default, {}, 0),
              (std::vector<L>{{"1", true}, {"/", false}, {"1", false}}));
    // With symbols the active entry differs by its character, so even its flag stays false.
    EXPECT_EQ(labels(MenubarIndicatorStyle::Multi, MenubarIndicatorFormat::Unicode, {0, 1, 2}, 1),
              (std::vector<L>{{"\u25CB", false}, {"\u2609", false}, {"\u25CB", false}}));
    // Here the inactive entry is a symbol, while the active one is its number with the flag set:
    // index 3 gives "4".
    EXPECT_EQ(labels(MenubarIndicatorStyle::Multi, MenubarIndicatorFormat::Marked, {0, 3}, 3),
              (std::vector<L>{{"\u25CB", false}, {"4", true}}));
    EXPECT_EQ(labels(MenubarIndicatorStyle::Multi, MenubarIndicatorFormat::Roman, {8, 13}, 8),
              (std::vector<L>{{"IX", true}, {"XIV", false}}));
    // Outside "multi" the symbolic formats read as numbers.
    EXPECT_EQ(labels(MenubarIndicatorStyle::Mono, MenubarIndicatorFormat::Unicode, {0, 4}, 4),
              (std::vector<L>{{"5", false}}));
}

// A missing size and NaN both give 13, since NaN can't be clamped sensibly. Other sizes are held
// between 1 and 24, and a fraction such as 11.5 is kept.
TEST(MenuBarLabel, IndicatorFontSizeDefaultsAndClamps) {
    EXPECT_EQ(indicator_font_size(std::nullopt), 13);
    EXPECT_EQ(indicator_font_size(std::numeric_limits<double>::quiet_NaN()), 13);
    EXPECT_EQ(indicator_font_size(40), 24);
    EXPECT_EQ(indicator_font_size(0.2), 1);
    EXPECT_EQ(indicator_font_size(11.5), 11.5);
}

TEST(MenuBarLabel, IndicatorStyleKeepsConfiguredCharacters) {
    config::MenubarIndicatorOptions options;
    options.style = MenubarIndicatorStyle::Multi;
    options.format = MenubarIndicatorFormat::Unicode;
    // Just the active character is configured, so the inactive entry must still come out with the
    // default circle.
    options.active_character = U'\u25CF';
    const auto style = indicator_style(options);
    const std::vector<std::uint32_t> indices = {0, 1};
    EXPECT_EQ(indicator_labels(style, indices, 0),
              (std::vector<IndicatorLabel>{{"\u25CF", false}, {"\u25CB", false}}));
}

}  // namespace
}  // namespace korvix_engine::platform
