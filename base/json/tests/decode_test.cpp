/*
 * Checks how parsed JSON becomes typed values: numbers, optional values, words from a fixed list
 * and records, and how the refusals are worded. Text goes through parse_document into a Node, a
 * typed reader takes that Node, and the test compares either the value or the whole error text,
 * place included. Tables of cases hold the text next to the outcome of each reader tried on it.
 * The last two tests call the message helpers directly, for the escaping and shortening of user
 * text. Wording is compared letter by letter, so changing a message in the decoder means changing
 * it here too.
 */
#include <gtest/gtest.h>

#include <array>

#include "base/json/decode.h"
#include "base/json/messages.h"
#include "base/json/reader.h"

namespace korvix::json {
namespace {

// A text that does not parse marks the test as failed but still hands back an empty Node, so the
// remaining cases run. EXPECT is needed here: the ASSERT macros return without a value and so do
// not compile in a function that returns one.
Node node_of(std::string_view text) {
    auto node = parse_document(text);
    EXPECT_TRUE(node) << text;
    return node ? std::move(*node) : Node{};
}

// `read` may be a plain reader or a lambda, as long as its result tests as a bool and has an error
// with text(). The Node is a temporary that is gone after the call, so the result must not point
// into it.
template <class Read>
std::string outcome(std::string_view text, Read read) {
    auto result = read(node_of(text));
    if (!result) return result.error().text();
    return "ok";
}

TEST(JsonDecode, IntegersAcceptOnlyJsonIntegersInRange) {
    struct Case {
        const char* text;
        std::string u8;
        std::string i32;
    };
    // A number of the right kind but out of range is an "invalid value"; anything else is an
    // "invalid type". 12.0 falls in the second group although it is whole, because the fraction
    // makes it a Float. 2147483648 and -2147483649 lie one step outside i32 at either end, while
    // 300 and -1 fail for u8 alone.
    const Case cases[] = {
        {"255", "ok", "ok"},
        {"300", "invalid value: integer `300`, expected u8 at line 1 column 1", "ok"},
        {"-1", "invalid value: integer `-1`, expected u8 at line 1 column 1", "ok"},
        {"12.0", "invalid type: floating point `12.0`, expected u8 at line 1 column 1",
         "invalid type: floating point `12.0`, expected i32 at line 1 column 1"},
        {"2147483648", "invalid value: integer `2147483648`, expected u8 at line 1 column 1",
         "invalid value: integer `2147483648`, expected i32 at line 1 column 1"},
        {"-2147483649", "invalid value: integer `-2147483649`, expected u8 at line 1 column 1",
         "invalid value: integer `-2147483649`, expected i32 at line 1 column 1"},
        {"\"7\"", "invalid type: string \"7\", expected u8 at line 1 column 1",
         "invalid type: string \"7\", expected i32 at line 1 column 1"},
        {"true", "invalid type: boolean `true`, expected u8 at line 1 column 1",
         "invalid type: boolean `true`, expected i32 at line 1 column 1"},
        {"null", "invalid type: null, expected u8 at line 1 column 1",
         "invalid type: null, expected i32 at line 1 column 1"},
        {"{}", "invalid type: map, expected u8 at line 1 column 1",
         "invalid type: map, expected i32 at line 1 column 1"},
        {"[]", "invalid type: sequence, expected u8 at line 1 column 1",
         "invalid type: sequence, expected i32 at line 1 column 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.text, read_u8), c.u8) << c.text;
        EXPECT_EQ(outcome(c.text, read_i32), c.i32) << c.text;
    }
    // 4294967295 is 2^32 - 1, the largest u32; the next integer must be refused, not wrapped to 0.
    EXPECT_EQ(*read_u32(node_of("4294967295")), 4294967295u);
    EXPECT_EQ(outcome("4294967296", read_u32),
              "invalid value: integer `4294967296`, expected u32 at line 1 column 1");
    // Integers are welcome where a double is wanted, from both the Unsigned and the Signed kind.
    EXPECT_EQ(*read_f64(node_of("1")), 1.0);
    EXPECT_EQ(*read_f64(node_of("-2")), -2.0);
}

// There are two layers to unwrap: the result says whether reading worked, the optional inside it
// whether there was a value. Null is therefore a success holding an empty optional, and
// `**present` goes through both layers.
TEST(JsonDecode, OptionalFieldsTreatNullAsAbsent) {
    auto absent = read_optional(node_of("null"), read_f64);
    ASSERT_TRUE(absent);
    EXPECT_FALSE(absent->has_value());
    auto present = read_optional(node_of("0.5"), read_f64);
    ASSERT_TRUE(present);
    EXPECT_EQ(**present, 0.5);
    // Being optional excuses null alone: a wrong type still fails, with the message of the inner
    // reader.
    EXPECT_EQ(outcome("\"x\"", [](const Node& n) { return read_optional(n, read_f64); }),
              "invalid type: string \"x\", expected f64 at line 1 column 1");
}

// read_word answers with an index into this list, so the order matters: "grid" must stay at 2 for
// the test below.
constexpr std::array<std::string_view, 4> kModes = {"scroll", "strip", "grid", "columns"};
constexpr std::array<std::string_view, 2> kAxes = {"horizontal", "vertical"};

TEST(JsonDecode, WordsComeAsStringsOrSingleKeyMapsToNull) {
    // outcome passes nothing but the Node, so the lambda supplies the list of words.
    auto mode = [](const Node& n) { return read_word(n, kModes); };
    EXPECT_EQ(*read_word(node_of("\"grid\""), kModes), 2u);
    EXPECT_EQ(*read_word(node_of("{\"grid\":null}"), kModes), 2u);
    // Matching is case sensitive. In the map form the place depends on the fault: a wrong value is
    // reported where it starts (column 9, after the eight characters of `{"grid":`), a wrong
    // number of keys at the map itself.
    const std::pair<const char*, std::string> failures[] = {
        {"\"Grid\"", "unknown variant `Grid`, expected one of `scroll`, `strip`, `grid`, `columns` at line 1 column 1"},
        {"{\"grid\":1}", "invalid type: integer `1`, expected null at line 1 column 9"},
        {"{}", "invalid value: map, expected map with a single key at line 1 column 1"},
        {"{\"grid\":null,\"strip\":null}", "invalid value: map, expected map with a single key at line 1 column 1"},
        {"5", "invalid type: integer `5`, expected string or map at line 1 column 1"},
        {"null", "invalid type: null, expected string or map at line 1 column 1"},
        {"[\"grid\"]", "invalid type: sequence, expected string or map at line 1 column 1"},
    };
    for (const auto& [text, message] : failures) EXPECT_EQ(outcome(text, mode), message) << text;
    // Two choices are joined by "or"; the four above are introduced by "one of".
    EXPECT_EQ(outcome("\"up\"", [](const Node& n) { return read_word(n, kAxes); }),
              "unknown variant `up`, expected `horizontal` or `vertical` at line 1 column 1");
}

struct Pair {
    std::string name;
    std::optional<std::uint32_t> count;
};

// The index of a name here is the `field` number that read_pair's callback receives: 0 is name, 1
// is count.
constexpr std::array<std::string_view, 2> kPairFields = {"name", "count"};

// read_record walks the node and hands each known field to the callback, which fills `pair`. A
// fault returned from the callback ends up as the result of read_pair, and the half-filled pair is
// dropped. `unknown` decides whether other keys are refused or passed over.
Decoded<Pair> read_pair(const Node& node, UnknownFields unknown) {
    // With this shape `name` must be there and `count` may be missing, in the object form as in
    // the array form: {"count":1} is refused, ["a"] is taken.
    const RecordShape shape{"Pair", kPairFields, 0b01, 1, unknown};
    Pair pair;
    auto status = read_record(node, shape, [&](std::size_t field, const Node& value) -> DecodeStatus {
        if (field == 0) {
            auto name = read_string(value);
            if (!name) return korvix::fail(std::move(name).error());
            pair.name = std::move(*name);
        } else {
            auto count = read_optional(value, read_u32);
            if (!count) return korvix::fail(std::move(count).error());
            // A null count arrives here as an empty optional, so it ends the same as a count left
            // out.
            pair.count = *count;
        }
        return {};
    });
    if (!status) return korvix::fail(std::move(status).error());
    return pair;
}

TEST(JsonDecode, RecordsRefuseRepeatedFieldsAndReportMissingOnes) {
    auto refuse = [](const Node& n) { return read_pair(n, UnknownFields::Refuse); };
    auto skip = [](const Node& n) { return read_pair(n, UnknownFields::Skip); };
    struct Case {
        const char* text;
        std::string refusing;
        std::string skipping;
    };
    // A repeated or unknown field is placed at its key, a missing one at the closing brace (column
    // 11 of `{"count":1}`). Skipping covers repeats of an unknown key as well, but a known key
    // given twice is refused in both modes. An array fills the fields by position, and its length
    // fault names the full two elements even though one is enough.
    const Case cases[] = {
        {R"({"count":2,"name":"a"})", "ok", "ok"},
        {R"({"name":"a","count":null})", "ok", "ok"},
        {R"({"name":"a","extra":[1,{"x":2}]})",
         "unknown field `extra`, expected `name` or `count` at line 1 column 13", "ok"},
        {R"({"extra":1,"extra":2,"name":"a"})",
         "unknown field `extra`, expected `name` or `count` at line 1 column 2", "ok"},
        {"{\"name\":\"a\",\n \"name\":\"b\"}", "duplicate field `name` at line 2 column 2",
         "duplicate field `name` at line 2 column 2"},
        {R"({"count":1})", "missing field `name` at line 1 column 11",
         "missing field `name` at line 1 column 11"},
        {R"({"name":5})", "invalid type: integer `5`, expected a string at line 1 column 9",
         "invalid type: integer `5`, expected a string at line 1 column 9"},
        {R"(["a"])", "ok", "ok"},
        {R"(["a",3])", "ok", "ok"},
        {R"([])", "invalid length 0, expected struct Pair with 2 elements at line 1 column 1",
         "invalid length 0, expected struct Pair with 2 elements at line 1 column 1"},
        {R"(["a",1,2])", "invalid length 3, expected struct Pair with 2 elements at line 1 column 1",
         "invalid length 3, expected struct Pair with 2 elements at line 1 column 1"},
        {R"("a")", "invalid type: string \"a\", expected struct Pair at line 1 column 1",
         "invalid type: string \"a\", expected struct Pair at line 1 column 1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outcome(c.text, refuse), c.refusing) << c.text;
        EXPECT_EQ(outcome(c.text, skip), c.skipping) << c.text;
    }
    // The cases above check success alone; this confirms that array elements land in the right
    // fields.
    auto pair = read_pair(node_of(R"(["a",3])"), UnknownFields::Refuse);
    EXPECT_EQ(pair->name, "a");
    EXPECT_EQ(pair->count, 3u);
}

TEST(JsonDecode, MessagesKeepUserTextOnOneLine) {
    EXPECT_EQ(escape_for_message("a\nb\tc\rd"), "a\\nb\\tc\\rd");
    EXPECT_EQ(escape_for_message(std::string("\x1b\x7f", 2)), "\\u001b\\u007f");
    // U+0085, U+2028 and U+2029 also break lines in Unicode, so they are escaped like control
    // characters, while the é below stays as it is.
    EXPECT_EQ(escape_for_message("\xC2\x85 \xE2\x80\xA8 \xE2\x80\xA9"), "\\u0085 \\u2028 \\u2029");
    EXPECT_EQ(escape_for_message("é ok"), "é ok");
    constexpr std::array<std::string_view, 2> fields = {"a", "b"};
    EXPECT_EQ(unknown_field("x\ny", fields), "unknown field `x\\ny`, expected `a` or `b`");
    // The text is shown between double quotes, so quotes inside it need a backslash too.
    EXPECT_EQ(describe_string("say \"hi\"\n"), "string \"say \\\"hi\\\"\\n\"");
    constexpr std::array<std::string_view, 1> one = {"a"};
    EXPECT_EQ(name_list(one), "`a`");
}

TEST(JsonDecode, MessagesQuoteOnlyTheFrontOfLongUserText) {
    // The two bytes of é are the 64th and 65th, so a cut after 64 bytes would fall inside the
    // character.
    const std::string huge = std::string(63, 'k') + "\xC3\xA9" + std::string(200'000, 'k');
    const std::string front = std::string(63, 'k') + "\xE2\x80\xA6";  // the é would be cut: left out whole
    constexpr std::array<std::string_view, 2> fields = {"a", "b"};
    EXPECT_EQ(unknown_field(huge, fields), "unknown field `" + front + "`, expected `a` or `b`");
    EXPECT_EQ(unknown_variant(huge, fields), "unknown variant `" + front + "`, expected `a` or `b`");
    EXPECT_EQ(duplicate_field(huge), "duplicate field `" + front + "`");
    EXPECT_EQ(describe_string(huge), "string \"" + front + "\"");
    // Exactly the limit is quoted whole; escapes apply to what is shown.
    const std::string limit(kQuotedBytes, 'x');
    EXPECT_EQ(quote_for_message(limit), limit);
    // The limit counts bytes before escaping: 3 for `a`, the line feed and `b`, plus 61 of x make
    // 64, although the line feed is then shown as two characters.
    EXPECT_EQ(quote_for_message("a\nb" + std::string(100, 'x')), "a\\nb" + std::string(61, 'x') + "\xE2\x80\xA6");

    // Through a reader: the refusal of a wrong-typed 200 KB value stays short.
    EXPECT_EQ(outcome("\"" + std::string(200'000, 'v') + "\"", read_u32),
              "invalid type: string \"" + std::string(64, 'v') + "\xE2\x80\xA6\", expected u32 at line 1 column 1");
}

}  // namespace
}  // namespace korvix::json
