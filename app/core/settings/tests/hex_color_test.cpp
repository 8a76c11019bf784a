/*
 * Pins down the conversion between "#RRGGBB" text and colour components from 0 to 1, in both
 * directions. Reading is strict and gives no value for malformed text, while writing accepts any
 * double and always yields six digits. The last test joins the two.
 */
#include "app/core/settings/hex_color.h"

#include <gtest/gtest.h>

#include <limits>

namespace korvix_app::settings {
namespace {

TEST(HexColor, ReadsSixHexadecimalDigitsAfterTheHashAndNothingElse) {
    // 9C, D7 and B5 are 156, 215 and 181. The comparison is exact, so the reader has to give the
    // very doubles that dividing by 255 gives.
    const HexColor::Components sage{156 / 255.0, 215 / 255.0, 181 / 255.0};
    struct Case {
        std::string text;
        std::optional<HexColor::Components> components;
    };
    const Case cases[] = {
        {"#9CD7B5", sage},
        {"#9cd7b5", sage},
        {"#000000", HexColor::Components{0, 0, 0}},
        {"#FFFFFF", HexColor::Components{1, 1, 1}},
        {"#+0000FF", std::nullopt},  // eight characters
        {"#+000FF", std::nullopt},   // a sign is no digit: the configuration would refuse it
        {"#9CD7B", std::nullopt},
        {"#9CD7B5A", std::nullopt},
        {"9CD7B5A", std::nullopt},
        {"#9CD7G5", std::nullopt},
        {"#-9CD7B", std::nullopt},
        {"#0x9CD7", std::nullopt},
        {"# 9CD7B", std::nullopt},
        {"#++9CD7", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(HexColor::components(c.text), c.components) << c.text;
}

TEST(HexColor, WritesUpperCaseDigitsRoundingHalvesUpAndClampingOutOfRangeComponents) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double red, green, blue;
        std::string text;
    };
    // 0.001 * 255 is 0.255 and becomes 00, while 0.5 / 255 is half a step and becomes 01.
    // Not-a-number compares false with both bounds, so ordinary clamping alone cannot be relied on
    // for it.
    const Case cases[] = {
        {1, 0.5, 0, "#FF8000"},  // 127.5 rounds up to 128
        {156 / 255.0, 215 / 255.0, 181 / 255.0, "#9CD7B5"},
        {-0.2, 1.7, 0.001, "#00FF00"},
        {nan, inf, -inf, "#000000"},  // not a number: 0
        {0.999, 0.001, 0.5 / 255, "#FF0001"},
    };
    for (const Case& c : cases) EXPECT_EQ(HexColor::string(c.red, c.green, c.blue), c.text) << c.text;
}

TEST(HexColor, ATextWrittenReadsBackToTheSameText) {
    // A byte n is read as n / 255 and rounds back to n. The samples are in upper case because the
    // writer gives no other.
    for (const std::string text : {"#000000", "#9CD7B5", "#FF8000", "#0A0B0C", "#FFFFFF"}) {
        const auto components = HexColor::components(text);
        ASSERT_TRUE(components) << text;
        EXPECT_EQ(HexColor::string(components->red, components->green, components->blue), text);
    }
}

}  // namespace
}  // namespace korvix_app::settings
