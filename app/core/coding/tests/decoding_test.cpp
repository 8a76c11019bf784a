/*
 * Exercises the decoding helpers on small JSON texts: whole-number limits, the place an error
 * reports, and what missing or null fields do. Each test parses a text with nodeOf and passes the
 * tree to the readers, alone or nested as a real decoder would nest them.
 */
#include "app/core/coding/decoding.h"

#include <gtest/gtest.h>

#include "app/core/coding/enum_words.h"

namespace korvix_app::coding {
namespace {

// Dereferences the result without checking it, so the text must be valid JSON; a syntax error is
// tested through parseDocument itself.
json::Node nodeOf(std::string_view text) { return *parseDocument(text); }

TEST(Decoding, IntegersAcceptWholeNumbersOnly) {
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> value;
    };
    // 9223372036854775808 is one past the signed 64-bit maximum, and 9.3e18 lies just above it
    // too, so both are refused although they are whole.
    for (const Case& c : std::initializer_list<Case>{
             {"3", 3}, {"-3", -3}, {"3.0", 3}, {"-0.0", 0}, {"1e3", 1000},
             {"9223372036854775807", 9223372036854775807}, {"3.5", std::nullopt},
             {"\"3\"", std::nullopt}, {"true", std::nullopt}, {"1e30", std::nullopt},
             {"9223372036854775808", std::nullopt}, {"9.3e18", std::nullopt}}) {
        auto n = readInteger(nodeOf(c.text));
        EXPECT_EQ(n ? std::optional(*n) : std::nullopt, c.value) << c.text;
    }
    // A refusal would turn into 0 here and fail the comparison.
    EXPECT_EQ(readUInt32(nodeOf("4294967295")).value_or(0), 4294967295u);
    EXPECT_FALSE(readUInt32(nodeOf("4294967296")));
    EXPECT_FALSE(readUInt32(nodeOf("-1")));
}

TEST(Decoding, ErrorsSayWhereTheyAre) {
    const json::Node doc = nodeOf("{\"rules\": [{}, {\"gap\": \"x\"}]}");
    auto read = readRequiredField(doc, "rules", [](const json::Node& rules) {
        return readArray(rules, [](const json::Node& rule) -> Decoded<double> {
            // The first rule has no gap, so it keeps this 0 and passes; the failure therefore
            // comes from index 1.
            double gap = 0;
            if (auto s = readField(rule, "gap", gap, readNumber); !s) return korvix::fail(std::move(s).error());
            return gap;
        });
    });
    ASSERT_FALSE(read);
    // The path grows from the inside out: readField adds gap, readArray puts [1] before it, and
    // readRequiredField puts rules in front.
    EXPECT_EQ(read.error().text(),
              "rules[1].gap: invalid type: string \"x\", expected a number at line 1 column 24");
    EXPECT_EQ(missingField(doc, "name").message, "missing field `name`");
    EXPECT_FALSE(parseDocument("{\"a\": }"));
}

TEST(Decoding, MissingAndNullKeepTheDefault) {
    const json::Node doc = nodeOf(R"({"a": null, "b": 2.5})");
    // 7 occurs nowhere in the document, so a kept default can't be mistaken for a value read.
    double a = 7, b = 7, c = 7;
    EXPECT_TRUE(readField(doc, "a", a, readNumber));
    EXPECT_TRUE(readField(doc, "b", b, readNumber));
    EXPECT_TRUE(readField(doc, "c", c, readNumber));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 2.5);
    EXPECT_EQ(c, 7);
    // Starts filled, to show that null clears an optional field where readField would keep the old
    // value.
    std::optional<double> o = 1;
    EXPECT_TRUE(readOptionalField(doc, "a", o, readNumber));
    EXPECT_EQ(o, std::nullopt);
    // A required key given as null is a type error, not a missing key.
    auto required = readRequiredField(doc, "a", readNumber);
    ASSERT_FALSE(required);
    EXPECT_EQ(required.error().text(), "a: invalid type: null, expected a number at line 1 column 7");
}

}  // namespace
}  // namespace korvix_app::coding
