/*
 * Pins down the UTF-8 helpers with tables of raw byte strings and the results expected of them.
 * Decoding comes first, since the later tests for encoding, trimming, cutting and UTF-16 depend on
 * how it treats ill-formed bytes. The inputs sit on the borders where a sequence changes length or
 * stops being legal, and stray bytes are mixed in to show what each helper does with them.
 */
#include "base/utf8/utf8.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvix::utf8 {
namespace {

struct DecodeCase {
    std::string_view name;
    std::string_view bytes;
    std::optional<char32_t> code_point;  // none: not well-formed
    // Stays 0 in the ill-formed cases, where the loop below never compares it.
    std::size_t length = 0;
};

TEST(Utf8, DecodesOnlyWellFormedSequences) {
    // The ill-formed rows fail at different points in decode(). C0 is refused as a lead byte,
    // while E0 80 80 has the right shape and falls only when its assembled value, 0, proves too
    // small for three bytes. F4 90 80 80 assembles to 0x110000, one past the largest code point.
    const DecodeCase cases[] = {
        {"ascii", "A", U'A', 1},
        {"two bytes", "\xC3\xA9", U'\u00E9', 2},
        {"three bytes", "\xE2\x82\xAC", U'\u20AC', 3},
        {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
        {"largest", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
        {"overlong two", "\xC0\x80", std::nullopt},
        {"overlong three", "\xE0\x80\x80", std::nullopt},
        {"overlong four", "\xF0\x80\x80\x80", std::nullopt},
        {"surrogate", "\xED\xA0\x80", std::nullopt},
        {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        {"lead F5", "\xF5\x80\x80\x80", std::nullopt},
        {"stray continuation", "\x80", std::nullopt},
        {"cut short", "\xE2\x82", std::nullopt},
        {"continuation missing", "\xC3\x41", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto decoded = decode(c.bytes);
        ASSERT_EQ(decoded.has_value(), c.code_point.has_value());
        if (!decoded) continue;
        EXPECT_EQ(decoded->code_point, *c.code_point);
        EXPECT_EQ(decoded->length, c.length);
    }
}

TEST(Utf8, DecodesAtAnOffsetAndNotPastTheEnd) {
    const std::string_view text = "a\xC3\xA9";
    ASSERT_TRUE(decode(text, 1));
    EXPECT_EQ(decode(text, 1)->code_point, U'\u00E9');
    // The text has three bytes, so offset 3 is exactly its end and 10 lies beyond it; both must
    // give none without a read outside the text.
    EXPECT_FALSE(decode(text, 3));
    EXPECT_FALSE(decode(text, 10));
}

TEST(Utf8, OneReplacementStandsForTheLongestStartOfAWellFormedSequence) {
    // E2 82 counts as 2 because it could still become a character, but E0 9F 80 counts as 1: after
    // E0 the second byte must be at least A0, so the lead stands alone.
    const struct {
        std::string_view bytes;
        std::size_t length;
    } cases[] = {
        {"\xFF", 1},           {"\x80\x80", 1},       {"\xC2\x41", 1},
        {"\xE2\x82", 2},       {"\xE0\x9F\x80", 1},   {"\xED\xA0\x80", 1},
        {"\xF0\x90\x80\x41", 3}, {"\xF4\x90\x80\x80", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        EXPECT_EQ(ill_formed_length(c.bytes, 0), c.length);
    }
}

TEST(Utf8, AppendRoundTripsThroughDecode) {
    // These values lie on both sides of each change in encoded length: 7F and 80, 7FF and 800,
    // FFFF and 10000, plus the two ends of the range.
    for (char32_t cp : {U'\0', U'\x7F', U'\x80', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000',
                        U'\U0010FFFF'}) {
        std::string out;
        append(out, cp);
        const auto decoded = decode(out);
        ASSERT_TRUE(decoded) << static_cast<unsigned>(cp);
        EXPECT_EQ(decoded->code_point, cp);
        EXPECT_EQ(decoded->length, out.size());
    }
}

TEST(Utf8, ValidityAndTrimmingOfWhiteSpace) {
    EXPECT_TRUE(is_valid("plain \xE2\x82\xAC text"));
    EXPECT_TRUE(is_valid(""));
    EXPECT_FALSE(is_valid("ok\xC0\x80"));
    EXPECT_FALSE(is_valid("cut \xE2\x82"));

    // The literal is split because a hex escape swallows every hex digit after it, so the letter a
    // would join the \x80. The inner space must survive, while the three-byte U+3000 and the
    // two-byte U+00A0 go.
    EXPECT_EQ(trim_white_space(" \t\xE3\x80\x80" "a b\xC2\xA0\n"), "a b");
    EXPECT_EQ(trim_white_space("\xE2\x80\xA8"), "");
    // A stray byte at either end is not white space and stays.
    EXPECT_EQ(trim_white_space(" \x80 x \x80 "), "\x80 x \x80");
}

TEST(Utf8, PrefixNeverCutsACharacter) {
    struct Case {
        std::string_view text;
        std::size_t max_bytes;
        std::string_view prefix;
    };
    const Case cases[] = {
        {"short", 64, "short"},
        {"abcdef", 3, "abc"},
        {"ab\xE2\x82\xAC", 4, "ab"},  // the euro sign would be cut
        {"ab\xE2\x82\xAC", 5, "ab\xE2\x82\xAC"},
        {"\xF0\x9F\x98\x80x", 3, ""},
        {"a\x80\x80" "b", 2, "a\x80"},  // stray bytes are one character each
        {"", 0, ""},
        {"abc", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(prefix(c.text, c.max_bytes), c.prefix) << c.text << " " << c.max_bytes;
}

TEST(Utf8, FirstCharactersCountsCharactersNotBytes) {
    EXPECT_EQ(first_characters("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", 2), "\xE2\x82\xAC\xE2\x82\xAC");
    // The three characters are a, the stray byte and b, so c is left out.
    EXPECT_EQ(first_characters("a\x80" "bc", 3), "a\x80" "b");  // a stray byte is one character
    EXPECT_EQ(first_characters("ab", 70), "ab");
}

// UTF-16 units both ways: pairs for what lies past U+FFFF, none for a
// surrogate without its partner, and the units stop where the UTF-8 does.
TEST(Utf8, Utf16BothWays) {
    using Units = std::vector<std::uint16_t>;
    struct Case {
        std::string_view text;
        Units units;
    };
    const Case round_trips[] = {
        {"", {}},
        {"a\xC3\xA9\xE2\x82\xAC", {0x61, 0xE9, 0x20AC}},
        {"\xF0\x9F\x98\x80!", {0xD83D, 0xDE00, 0x21}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
    };
    for (const Case& c : round_trips) {
        EXPECT_EQ(to_utf16(c.text), c.units) << c.text;
        EXPECT_EQ(from_utf16(c.units), std::string(c.text)) << c.text;
    }
    // In turn: a high surrogate at the end, one followed by an ordinary unit, a low surrogate at
    // the start, and a low one after an ordinary unit.
    for (const Units& lone : {Units{0xD83D}, Units{0xD83D, 0x21}, Units{0xDE00}, Units{0x61, 0xDE00, 0xD83D}})
        EXPECT_EQ(from_utf16(lone), std::nullopt) << lone.size();
    // The stray byte ends the conversion, so c and d are dropped although they are well-formed.
    EXPECT_EQ(to_utf16("ab\x80" "cd"), (Units{0x61, 0x62}));
}

}  // namespace
}  // namespace korvix::utf8
