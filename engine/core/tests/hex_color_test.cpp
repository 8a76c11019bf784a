/*
 * Checks that parse_hex_color drops one leading "#", needs exactly six bytes after it, and reads
 * them as three separate pairs. A pair that does not read sets only its own channel to 1.0, while
 * a wrong length makes the whole colour white.
 */
#include "engine/core/hex_color.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvix_engine::config {
namespace {

TEST(ParseHexColor, PairsReadOnTheirOwnAndEverythingElseIsWhite) {
    struct Case {
        std::string text;
        Color color;
    };
    const Color white{1.0, 1.0, 1.0};
    // Pairs are cut by bytes, not characters. "+f" reads as 15, but "-f" and "0x" do not read and
    // give 1.0.
    const std::vector<Case> cases = {
        {"#9CD7B5", {156 / 255.0, 215 / 255.0, 181 / 255.0}},
        {"9cd7b5", {156 / 255.0, 215 / 255.0, 181 / 255.0}},
        {"#000000", {0.0, 0.0, 0.0}},
        {"#9CD7", white},
        {"", white},
        {"#", white},
        {"#9CD7B5FF", white},
        {"##9CD7B5", white},  // only one "#" is dropped, leaving seven bytes
        {"#GGD7B5", {1.0, 215 / 255.0, 181 / 255.0}},
        {"+f+f+f", {15 / 255.0, 15 / 255.0, 15 / 255.0}},
        {"-f0000", {1.0, 0.0, 0.0}},
        {"0x0000", {1.0, 0.0, 0.0}},
        // Six bytes, two characters of three bytes: no pair reads, and nothing breaks.
        {"\xe2\x98\x89\xe2\x98\x89", white},
        {"#00\xc3\xa9" "00", {0.0, 1.0, 0.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Color color = parse_hex_color(c.text);
        EXPECT_DOUBLE_EQ(color.red, c.color.red);
        EXPECT_DOUBLE_EQ(color.green, c.color.green);
        EXPECT_DOUBLE_EQ(color.blue, c.color.blue);
    }
}

}  // namespace
}  // namespace korvix_engine::config
