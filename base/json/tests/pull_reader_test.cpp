#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/json/pull_reader.h"
#include "base/json/reader.h"

namespace korvix::json {
namespace {

std::string nested_arrays(int levels) {
    return std::string(levels, '[') + std::string(levels, ']');
}

// The pull reader's verdict on a whole text read with skip_value: "<ok>" or
// the fault's text.
std::string pulled(std::string_view text) {
    PullReader in(text);
    if (in.skip_value() && in.finish()) return "<ok>";
    return in.error().text();
}

std::string tree(std::string_view text) {
    auto document = parse_document(text);
    return document ? "<ok>" : document.error().text();
}

// Both readers read through one lexer, and the pull reader places the commas,
// colons and brackets as the tree reader does: same text taken, same faults
// refused with the same words at the same places.
TEST(JsonPullReader, TakesAndRefusesWhatTheTreeReaderDoes) {
    const std::string texts[] = {
        // taken
        " {\"a\" : [1, -2, 3.5e1, true, false, null, \"x\"], \"b\": {}}\r\n",
        "[]", "{}", "\"\\ud83d\\ude00 \\u00e9 \xE2\x82\xAC\"", "-0", "1e-400", "18446744073709551616",
        nested_arrays(127),
        // refused
        "", "   \n ", "{}\n\n x", "{} {}", "\xEF\xBB\xBF{}", "{\"a\":1,}", "[1,]", "[,1]", "{,}",
        "{\"a\" 1}", "{\"a\"", "{\"a\":", "{\"a\":1 \"b\":2}", "[1 2]", "{1:2}", "{\"a\":1", "[1,", "[1,\n",
        "\"abc", "tru", "nul!", "01", "1.", "1.e5", "-", "-x", "+1", "1e", "1e+", "1e400", "-1e400",
        "[\"a\tb\"]", "\"\\x\"", "\"\\u12G4\"", "\"\\u12", "\"\\uDC00\"", "\"\\uD800x\"", "\"\\ud800\"", "\"\\uD800\\u0041\"",
        "\"\xC0\xAF\"", "\"\xED\xA0\x80\"", "\"\xF4\x90\x80\x80\"", "\"\xE2\x82\"", "{\"\xFF\":1}",
        "{\"k\\u00e9\":1,\"k\\q\":2}", "// no\n{}", "[1]]", "x",
        nested_arrays(128), nested_arrays(100000), std::string(100000, '{'),
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(pulled(text), tree(text)) << text.substr(0, 40);
    }
}

TEST(JsonPullReader, ReadsEachValueAsItsType) {
    PullReader in(R"( { "n": 12, "s": "a\"b", "list": [true, null, -3, 0.5], "k\u00e9y": {} } )");
    ASSERT_TRUE(in.begin_object());
    EXPECT_EQ(in.next_key(), "n");
    Number number;
    ASSERT_TRUE(in.number(number));
    EXPECT_EQ(number.kind, Number::Kind::Unsigned);
    EXPECT_EQ(number.unsigned_number, 12u);
    EXPECT_EQ(in.next_key(), "s");
    std::string text = "left over";
    ASSERT_TRUE(in.string(text));
    EXPECT_EQ(text, "a\"b");
    EXPECT_EQ(in.next_key(), "list");
    ASSERT_TRUE(in.begin_array());
    bool flag = false;
    ASSERT_TRUE(in.next_item());
    EXPECT_FALSE(in.null());  // not null: nothing read
    ASSERT_TRUE(in.boolean(flag));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(in.next_item());
    EXPECT_TRUE(in.null());
    ASSERT_TRUE(in.next_item());
    ASSERT_TRUE(in.number(number));
    EXPECT_EQ(number.kind, Number::Kind::Signed);
    EXPECT_EQ(number.signed_number, -3);
    ASSERT_TRUE(in.next_item());
    ASSERT_TRUE(in.number(number));
    EXPECT_EQ(number.as_double(), 0.5);
    EXPECT_FALSE(in.next_item());
    // A key with an escape is decoded; one without is read in place.
    EXPECT_EQ(in.next_key(), "k\xC3\xA9y");
    EXPECT_EQ(in.skip_value(), "{}");
    EXPECT_EQ(in.next_key(), std::nullopt);
    EXPECT_FALSE(in.failed());
    EXPECT_TRUE(in.finish());
}

// The number kinds, the 64-bit edges and the far ends of a double, as the tree reader has them.
TEST(JsonPullReader, ReadsNumbersAsTheTreeReaderDoes) {
    const char* texts[] = {"0", "12", "-5", "12.0", "1e2", "-0", "18446744073709551615",
                           "18446744073709551616", "-9223372036854775808", "-9223372036854775809",
                           "1e300", "1e-400", "-1e-400", "4.9e-324", "0.1", "1E+2", "-0.0e-0"};
    for (const char* text : texts) {
        auto node = parse_document(text);
        ASSERT_TRUE(node) << text;
        PullReader in(text);
        Number number;
        ASSERT_TRUE(in.number(number)) << text << ": " << in.error().text();
        EXPECT_TRUE(in.finish()) << text;
        switch (number.kind) {
            case Number::Kind::Unsigned:
                EXPECT_EQ(node->kind, Value::Kind::Unsigned) << text;
                EXPECT_EQ(number.unsigned_number, node->unsigned_number) << text;
                break;
            case Number::Kind::Signed:
                EXPECT_EQ(node->kind, Value::Kind::Signed) << text;
                EXPECT_EQ(number.signed_number, node->signed_number) << text;
                break;
            case Number::Kind::Float:
                EXPECT_EQ(node->kind, Value::Kind::Float) << text;
                EXPECT_EQ(std::signbit(number.float_number), std::signbit(node->float_number)) << text;
                EXPECT_EQ(number.float_number, node->float_number) << text;
                break;
        }
    }
}

TEST(JsonPullReader, DecodesStringsToUtf8) {
    PullReader in(R"(["\"\\\/\b\f\n\r\t", "\u00e9\u20AC", "\ud83d\ude00", "\u0000", "é€😀"])");
    std::vector<std::string> strings;
    ASSERT_TRUE(in.begin_array());
    while (in.next_item()) ASSERT_TRUE(in.string(strings.emplace_back())) << in.error().text();
    ASSERT_TRUE(in.finish());
    EXPECT_EQ(strings, (std::vector<std::string>{"\"\\/\b\f\n\r\t", "\xC3\xA9\xE2\x82\xAC",
                                                 "\xF0\x9F\x98\x80", std::string(1, '\0'), "é€😀"}));
}

// A value of another type than asked for is a fault with the reader's place;
// the first fault stops the reader and stays the one reported.
TEST(JsonPullReader, AValueOfAnotherTypeStopsTheReader) {
    struct Case {
        const char* text;
        bool (*read)(PullReader&);
        const char* message;
    };
    const Case cases[] = {
        {R"( "12")", [](PullReader& in) { Number n; return in.number(n); }, "expected a number at line 1 column 2"},
        {"1", [](PullReader& in) { std::string s; return in.string(s); }, "expected a string at line 1 column 1"},
        {"null", [](PullReader& in) { bool b; return in.boolean(b); }, "expected a boolean at line 1 column 1"},
        {"{}", [](PullReader& in) { return in.begin_array(); }, "expected an array at line 1 column 1"},
        {"\n[]", [](PullReader& in) { return in.begin_object(); }, "expected an object at line 2 column 1"},
        // No value at all is the tree reader's fault, whatever was asked for.
        {"@", [](PullReader& in) { Number n; return in.number(n); }, "expected value at line 1 column 1"},
        {" ", [](PullReader& in) { return in.begin_object(); }, "EOF while parsing a value at line 1 column 1"},
    };
    for (const Case& c : cases) {
        PullReader in(c.text);
        EXPECT_FALSE(c.read(in)) << c.text;
        EXPECT_EQ(in.error().text(), c.message) << c.text;
        EXPECT_EQ(in.peek(), 0) << c.text;
        EXPECT_FALSE(in.skip_value()) << c.text;
        EXPECT_FALSE(in.finish()) << c.text;
        EXPECT_EQ(in.error().text(), c.message) << c.text;
    }

    // A user's own fault is placed where the reader stands.
    PullReader in("[1, 2]");
    ASSERT_TRUE(in.begin_array() && in.next_item());
    Number number;
    ASSERT_TRUE(in.number(number));
    EXPECT_FALSE(in.fail("too few"));
    EXPECT_FALSE(in.next_item());
    EXPECT_EQ(in.error().text(), "too few at line 1 column 3");
}

// skip_value gives a value's text as it stands and leaves the reader after it;
// nested containers count against the depth the reader allows as a whole.
TEST(JsonPullReader, SkipsAValueAndCountsItsDepth) {
    PullReader in("{\"a\": [ 1 ,{\"b\":\"]\"} ] , \"c\" : 2 }");
    ASSERT_TRUE(in.begin_object());
    EXPECT_EQ(in.next_key(), "a");
    EXPECT_EQ(in.skip_value(), "[ 1 ,{\"b\":\"]\"} ]");
    EXPECT_EQ(in.next_key(), "c");
    EXPECT_EQ(in.skip_value(), "2");
    EXPECT_EQ(in.next_key(), std::nullopt);
    EXPECT_TRUE(in.finish());

    // 127 levels in all: two opened by hand, 125 skipped.
    const std::string inner = nested_arrays(125);
    const std::string deep_text = "[[" + inner + "]]";
    PullReader deep(deep_text);
    ASSERT_TRUE(deep.begin_array() && deep.next_item() && deep.begin_array() && deep.next_item());
    EXPECT_EQ(deep.skip_value(), inner);
    EXPECT_FALSE(deep.next_item());
    EXPECT_FALSE(deep.next_item());
    EXPECT_TRUE(deep.finish());
    const std::string too_deep_text = "[[" + nested_arrays(126) + "]]";
    PullReader too_deep(too_deep_text);
    ASSERT_TRUE(too_deep.begin_array() && too_deep.next_item() && too_deep.begin_array() && too_deep.next_item());
    EXPECT_FALSE(too_deep.skip_value());
    EXPECT_EQ(too_deep.error().text(), "recursion limit exceeded at line 1 column 128");
}

}  // namespace
}  // namespace korvix::json
