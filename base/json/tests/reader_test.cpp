/*
 * Checks the tree reader from text to result: which texts it refuses and where it places the
 * fault, how deep it lets containers nest, and how numbers, strings and repeated keys come out.
 * Faults and places are read from parse_document, which keeps the order and position of members;
 * decoded values mostly come from parse_value. Some tests write the value back with to_compact, so
 * they depend on the writer's number format as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix::json {
namespace {

// Success gives "<ok>", so one string comparison covers both outcomes.
std::string error_of(std::string_view text) {
    auto result = parse_document(text);
    if (result) return "<ok>";
    return result.error().text();
}

std::string nested(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

TEST(JsonReader, RefusesMalformedTextWithPlaceOfFault) {
    struct Case {
        std::string text;
        std::string message;
    };
    // Running out of text is placed at the last character (`[1,` at column 3, an empty text at
    // column 0). A trailing comma is reported at the bracket after it, a number out of range at
    // its first character, and bad UTF-8 at the first byte of the sequence. The three UTF-8 cases
    // are an overlong form, an encoded surrogate and a code point above U+10FFFF.
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"   \n ", "EOF while parsing a value at line 2 column 1"},
        {"{}\n\n x", "trailing characters at line 3 column 2"},
        {"{} {}", "trailing characters at line 1 column 4"},
        {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
        {"{\"a\":1,}", "trailing comma at line 1 column 8"},
        {"[1,]", "trailing comma at line 1 column 4"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{1:2}", "key must be a string at line 1 column 2"},
        {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        {"[1,", "EOF while parsing a list at line 1 column 3"},
        {"\"abc", "EOF while parsing a string at line 1 column 4"},
        {"tru", "EOF while parsing a value at line 1 column 3"},
        {"nul!", "expected ident at line 1 column 4"},
        {"01", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.e5", "invalid number at line 1 column 3"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"+1", "expected value at line 1 column 1"},
        {"1e400", "number out of range at line 1 column 1"},
        {"[\"a\tb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
        {"\"\\x\"", "invalid escape at line 1 column 3"},
        {"\"\\u12G4\"", "invalid escape at line 1 column 6"},
        {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 4"},
        {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 4"},
        {"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 2"},
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 2"},
        {"// no\n{}", "expected value at line 1 column 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.text), c.message) << c.text;
    }
}

// Each opening bracket uses one level of a budget of kMaxDepth, and the one that would bring it to
// zero is refused. That is the 128th, hence column 128.
TEST(JsonReader, NestingOf127LevelsPassesAnd128IsRefused) {
    EXPECT_EQ(error_of(nested(127)), "<ok>");
    EXPECT_EQ(error_of(nested(128)), "recursion limit exceeded at line 1 column 128");
    // Objects and arrays count alike.
    std::string mixed;
    // Each round opens an object and an array, so 64 rounds make 128 levels.
    for (int i = 0; i < 64; ++i) mixed += "{\"k\":[";
    mixed += "0";
    for (int i = 0; i < 64; ++i) mixed += "]}";
    // The first 24 characters are exactly the message; the place after it is left out of the
    // comparison.
    EXPECT_EQ(error_of(mixed).substr(0, 24), "recursion limit exceeded");
    // Deep input fails cleanly instead of exhausting the stack.
    EXPECT_EQ(error_of(nested(100000)).substr(0, 24), "recursion limit exceeded");
}

TEST(JsonReader, KeepsNumberKindsApart) {
    struct Case {
        std::string text;
        Value::Kind kind;
        std::string written;
    };
    // Integers that fit 64 bits stay integers; one step beyond either end they become doubles,
    // which is why -9223372036854775809 is written back rounded. -0 is a Float because an integer
    // would lose the sign. Too small a number becomes 0.0, unlike 1e400, which is refused.
    const Case cases[] = {
        {"12", Value::Kind::Unsigned, "12"},
        {"-5", Value::Kind::Signed, "-5"},
        {"12.0", Value::Kind::Float, "12.0"},
        {"1e2", Value::Kind::Float, "100.0"},
        {"-0", Value::Kind::Float, "-0.0"},
        {"18446744073709551615", Value::Kind::Unsigned, "18446744073709551615"},
        {"18446744073709551616", Value::Kind::Float, "18446744073709551616.0"},
        {"-9223372036854775808", Value::Kind::Signed, "-9223372036854775808"},
        {"-9223372036854775809", Value::Kind::Float, "-9223372036854775808.0"},
        {"1e300", Value::Kind::Float, "1e300"},
        {"1e-400", Value::Kind::Float, "0.0"},
        {"4.9e-324", Value::Kind::Float, "5e-324"},
        {"0.1", Value::Kind::Float, "0.1"},
    };
    for (const auto& c : cases) {
        auto value = parse_value(c.text);
        ASSERT_TRUE(value) << c.text << ": " << value.error().text();
        EXPECT_EQ(value->kind(), c.kind) << c.text;
        EXPECT_EQ(to_compact(*value), c.written) << c.text;
    }
}

TEST(JsonReader, DecodesStringsToUtf8) {
    auto value = parse_value(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC", "\ud83d\ude00", "\u0000", "é€😀"])");
    ASSERT_TRUE(value) << value.error().text();
    const Array& items = value->as_array();
    EXPECT_EQ(items[0].as_string(), "\"\\/\b\f\n\r\t");
    EXPECT_EQ(items[1].as_string(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(items[2].as_string(), "\xF0\x9F\x98\x80");
    // The length is given because a plain "\0" literal would compare as an empty string.
    EXPECT_EQ(items[3].as_string(), std::string(1, '\0'));
    EXPECT_EQ(items[4].as_string(), "é€😀");
}

TEST(JsonReader, DocumentKeepsRepeatedKeysAndValueKeepsTheLater) {
    const std::string text = "{\"b\":1,\n  \"a\":2,\"b\":3}";
    auto document = parse_document(text);
    ASSERT_TRUE(document);
    ASSERT_EQ(document->members.size(), 3u);
    EXPECT_EQ(document->members[0].key, "b");
    EXPECT_EQ(document->members[1].key, "a");
    // Positions count from 1, and the two leading spaces count: the key starts at column 3, its
    // value at 7, and `end` is the closing brace itself at 14.
    EXPECT_EQ(document->members[1].key_position, (Position{2, 3}));
    EXPECT_EQ(document->members[1].value.position, (Position{2, 7}));
    EXPECT_EQ(document->end, (Position{2, 14}));
    // Lookup by key agrees with parse_value: the later "b" wins, although both are still in
    // `members`.
    EXPECT_EQ(document->find("b")->unsigned_number, 3u);

    auto value = parse_value(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(to_compact(*value), R"({"a":2,"b":3})");
}

// Covers all four white space characters outside the value, and spaces around the tokens inside
// it; none of them reach the compact text.
TEST(JsonReader, AcceptsWhiteSpaceAroundTheValue) {
    auto value = parse_value(" \t\r\n{ \"a\" : [ 1 , true , null ] }\r\n ");
    ASSERT_TRUE(value);
    EXPECT_EQ(to_compact(*value), R"({"a":[1,true,null]})");
}

}  // namespace
}  // namespace korvix::json
