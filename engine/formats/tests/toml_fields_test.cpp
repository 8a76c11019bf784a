/*
 * Checks the TOML layer in two steps: parse_toml_document turns text into ordered values with
 * positions or a single error message, and the field readers turn those values into typed results.
 * Helpers such as read_value, word and record place a snippet behind "value = ", parse it, wrap
 * the root in a TomlField and run one reader on the child. They return the result or the error as
 * a string, which lets tables of cases compare both outcomes in the same way. The expected
 * messages are exact, including key paths, lines and columns.
 */
#include "engine/formats/toml_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace korvix_engine::formats {
namespace {

// Parses "value = <snippet>" and hands the value to a reader; gives either the
// value printed by `show` or the full error display text.
template <class T>
std::string read_value(const std::string& snippet, TomlRead<T> (*reader)(const TomlField&),
                       std::function<std::string(const T&)> show) {
    // The prefix is eight characters long, so a snippet starts at column 9. That is the column in
    // most messages expected below; a fault inside a list or table lies further right.
    korvix::Result<TomlValue> document = parse_toml_document("value = " + snippet + "\n");
    if (!document) return "syntax: " + document.error().message;
    // The root has an empty path, so the child is reported as `value` with no leading dot.
    const TomlField root{*document, ""};
    TomlRead<T> read = reader(root.child("value", *document->find("value")));
    return read ? show(*read) : read.error().display();
}

// Prints six decimals, which is why 4600 is expected as 4600.000000.
std::string number(double value) { return std::to_string(value); }

TEST(TomlDocument, KeepsTheOrderOfTheTextAndPositions) {
    korvix::Result<TomlValue> document = parse_toml_document("zeta = 1\nalpha = 2\n[mid]\nb = 1\na = 2\n");
    ASSERT_TRUE(document);
    std::vector<std::string> keys;
    for (const auto& entry : document->entries) keys.push_back(entry.key);
    // The keys are neither in alphabetical order nor reversed, so a table that sorts its entries
    // would fail here.
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid"}));
    const TomlValue& mid = *document->find("mid");
    EXPECT_EQ(mid.entries.front().key, "b");
    // Positions count lines and columns from 1 and point at the value, not at its key: in "alpha =
    // 2" the digit stands in column 9.
    EXPECT_EQ(document->find("alpha")->position, (TomlPosition{2, 9}));
    EXPECT_EQ(document->find("nothing"), nullptr);
}

TEST(TomlDocument, SyntaxErrorsNameThePlace) {
    struct Case { const char* text; const char* message; };
    // The column shows where the parser stopped. A redefined key is reported at its second value,
    // column 5 of "a = 2", while the overflowing 1e400 is reported at column 10, just after its
    // last digit. The control character is named at its own place, column 7.
    const Case cases[] = {
        {"a = 1\na = 2\n", "Error while parsing key-value pair: cannot redefine existing integer 'a' at line 2 column 5"},
        {"b = 1e400\n", "floating-point number overflowed at line 1 column 10"},
        {"\"a\\nb\" = 1\n\"a\\nb\" = 2\n",
         "Error while parsing key-value pair: cannot redefine existing integer '\"a\\a\\nb\" ' at line 2 column 10"},
        {"t = \"x\x7fy\"\n",
         "Error while parsing string: unescaped control characters other than TAB (U+0009) are explicitly "
         "prohibited at line 1 column 7"},
        // This one breaks an assertion of the parser's own; it is a fault like any other.
        {"[@a]\n", "Error while parsing key: expected bare key starting character or string delimiter, saw '@' at "
                   "line 1 column 2"},
    };
    for (const Case& c : cases) {
        korvix::Result<TomlValue> document = parse_toml_document(c.text);
        ASSERT_FALSE(document) << c.text;
        EXPECT_EQ(document.error().message, c.message);
    }
}

// Gives one dot fewer than parts: dotted(3) is a.a.a, and dotted(1001) has exactly the 1000 dots
// that are still allowed.
std::string dotted(std::size_t parts) {
    std::string key = "a";
    for (std::size_t i = 1; i < parts; ++i) key += ".a";
    return key;
}

TEST(TomlDocument, KeysNestedTooDeepAreRefusedBeforeTheyOverflowTheStack) {
    const korvix::Result<TomlValue> deep = parse_toml_document("x = 1\n[" + dotted(200000) + "]\n");
    ASSERT_FALSE(deep);
    // The column is that of the first dot over the limit. After the opening bracket, dot number k
    // stands in column 2k + 1, so dot 1001 stands in column 2003. The long key is thus refused at
    // that dot and not at its end.
    EXPECT_EQ(deep.error().message, "keys nested too deep: more than 1000 dots outside strings on one line at line 2 "
                                    "column 2003");

    // The deepest the bound lets through: a 1000-dot header, a 1000-dot key and
    // values nested as deep as the parser allows.
    const std::string arrays(250, '[');
    const korvix::Result<TomlValue> deepest = parse_toml_document(
        "[" + dotted(1001) + "]\n" + dotted(1001) + " = " + arrays + std::string(250, ']') + "\n");
    EXPECT_TRUE(deepest) << deepest.error().message;

    // Dots in strings and comments do not count, however the strings are
    // quoted; the line after them counts again.
    const std::string many(3000, '.');
    // Each line tries to mislead a scan that tracks quotes. An escaped quote sits between two runs
    // of dots, three quotes of the other kind stand inside a one-line string, and the multi-line
    // strings end in more quotes than they need. A scan that lost its place would count the dots
    // in the strings and refuse the text.
    const std::string strings = "a = \"" + many + "\\\"" + many + "\"\n" +  //
                                "b = '" + many + "'\n" +                    //
                                "# " + many + "\n" +                         //
                                R"(q = "'''")" "\n" R"(r = '"""')" "\n" +    //
                                "c = \"\"\"\n" + many + "\n\"\"\"\"\"\n" +   // closed by five quotes
                                "d = '''" + many + "''''\n" +                // closed by four
                                "e = \"\"\"\\\n" + many + "\\\"\"\"\"\n";    // a line-ending backslash, \"
    const korvix::Result<TomlValue> read = parse_toml_document(strings);
    ASSERT_TRUE(read) << read.error().message;
    // Of the five quotes the last three close the string and the first two belong to it. The line
    // feed right after the opening quotes is dropped, but the one before the closing quotes is
    // kept.
    EXPECT_EQ(read->find("c")->text, many + "\n\"\"");
    EXPECT_EQ(read->find("d")->text, many + "'");
    // The backslash at the end of the opening line swallows the line feed, and the escaped quote
    // is text, leaving three quotes to close the string.
    EXPECT_EQ(read->find("e")->text, many + "\"");
    const korvix::Result<TomlValue> after = parse_toml_document(strings + "[" + dotted(1002) + "]\n");
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error().message, "keys nested too deep: more than 1000 dots outside strings on one line at line 12 "
                                     "column 2003");
}

// Each of these made the parser's white-space test reach an unreachable point.
TEST(TomlDocument, NonAsciiCharactersTheParserCannotClassifyAreRefused) {
    struct Case { const char* text; const char* message; };
    const Case refused[] = {
        {"a = 1 \u00e9\n", "unexpected non-ASCII character outside strings and comments at line 1 column 7"},
        {"\u00e9 = 1\n", "unexpected non-ASCII character outside strings and comments at line 1 column 1"},
        {"a = \"\u00e9\"\n[b\u0416]\n", "unexpected non-ASCII character outside strings and comments at line 2 column 3"},
        {"a = [1, \u00e9]\n", "unexpected non-ASCII character outside strings and comments at line 1 column 9"},
        {"a = \"\"\"x\\\n   \u00e9\"\"\"\n",
         "non-ASCII character right after a backslash in a multi-line string at line 2 column 4"},
        {"a = \"\"\"\u00e9\\\u00e9\"\"\"\n",
         "non-ASCII character right after a backslash in a multi-line string at line 1 column 10"},
    };
    for (const Case& c : refused) {
        const korvix::Result<TomlValue> document = parse_toml_document(c.text);
        ASSERT_FALSE(document) << c.text;
        EXPECT_EQ(document.error().message, c.message);
    }

    // Everywhere else such characters are read as they are.
    const korvix::Result<TomlValue> read = parse_toml_document(
        "\xEF\xBB\xBF# \u00e9\na = \"\u00e9\" # \u00e9\nb = '\u00e9'\nc = \"\"\"\u00e9\\\n  x\u00e9\"\"\"\nd = '''\u00e9\\\n'''\n");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->find("c")->text, "\u00e9x\u00e9");
    // A literal string gives the backslash no meaning, so both it and the line feed stay in the
    // text.
    EXPECT_EQ(read->find("d")->text, "\u00e9\\\n");
}

TEST(TomlFields, ScalarReadersAreStrict) {
    auto yes_no = [](const bool& b) { return std::string(b ? "true" : "false"); };
    // The angle brackets show where the text begins and ends, so stray blanks or an empty string
    // would be visible.
    auto text = [](const std::string& s) { return "<" + s + ">"; };
    struct Case { std::function<std::string(const std::string&)> read; const char* snippet; const char* expected; };
    auto boolean = [&](const std::string& s) { return read_value<bool>(s, read_bool, yes_no); };
    auto f64 = [&](const std::string& s) { return read_value<double>(s, read_f64, number); };
    auto string = [&](const std::string& s) { return read_value<std::string>(s, read_string, text); };
    auto u16 = [&](const std::string& s) {
        return read_value<std::uint16_t>(s, read_u16, [](const std::uint16_t& v) { return std::to_string(v); });
    };
    auto i16 = [&](const std::string& s) {
        return read_value<std::int16_t>(s, read_i16, [](const std::int16_t& v) { return std::to_string(v); });
    };
    auto u64 = [&](const std::string& s) {
        return read_value<std::uint64_t>(s, read_u64, [](const std::uint64_t& v) { return std::to_string(v); });
    };
    // A wrong kind of value gives "invalid type", while a number of the right kind outside the
    // range gives "invalid value": 70000 is too large for u16, but 12.0 is no integer at all. The
    // leniency goes one way, since f64 accepts the integer 4600. The largest u64 case is
    // 9223372036854775807 because TOML integers are signed 64-bit numbers.
    const Case cases[] = {
        {boolean, "true", "true"},
        {boolean, "\"true\"", "invalid type: string \"true\", expected a boolean for key `value` at line 1 column 9"},
        {boolean, "1", "invalid type: integer `1`, expected a boolean for key `value` at line 1 column 9"},
        {f64, "4600", "4600.000000"},
        {f64, "-0.5", "-0.500000"},
        {f64, "true", "invalid type: boolean `true`, expected f64 for key `value` at line 1 column 9"},
        {string, "\"a\\nb\"", "<a\nb>"},
        {string, "3", "invalid type: integer `3`, expected a string for key `value` at line 1 column 9"},
        {u16, "65535", "65535"},
        {u16, "0", "0"},
        {u16, "70000", "invalid value: integer `70000`, expected u16 for key `value` at line 1 column 9"},
        {u16, "-1", "invalid value: integer `-1`, expected u16 for key `value` at line 1 column 9"},
        {u16, "12.0", "invalid type: floating point `12.0`, expected u16 for key `value` at line 1 column 9"},
        {i16, "-32768", "-32768"},
        {i16, "40000", "invalid value: integer `40000`, expected i16 for key `value` at line 1 column 9"},
        {u64, "9223372036854775807", "9223372036854775807"},
        {u64, "-5", "invalid value: integer `-5`, expected u64 for key `value` at line 1 column 9"},
        {u64, "1.5", "invalid type: floating point `1.5`, expected u64 for key `value` at line 1 column 9"},
        {u64, "[1]", "invalid type: sequence, expected u64 for key `value` at line 1 column 9"},
        {u64, "{a = 1}", "invalid type: map, expected u64 for key `value` at line 1 column 9"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.read(c.snippet), c.expected) << c.snippet;
}

TEST(TomlFields, SinglePrecisionBecomesInfiniteBeyondItsRange) {
    korvix::Result<TomlValue> document = parse_toml_document("a = 1e300\nb = -1e300\nc = nan\nd = 0.12\n");
    ASSERT_TRUE(document);
    const TomlField root{*document, ""};
    // Dereferences the result unchecked, so each key passed in must exist and must read without an
    // error.
    auto f32 = [&](const char* key) { return *read_f32(root.child(key, *document->find(key))); };
    // 1e300 is an ordinary double but far beyond the float limit of about 3.4e38. The reader turns
    // it into infinity rather than reporting an error, unlike the integer readers, which refuse a
    // value out of range.
    EXPECT_EQ(f32("a"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(f32("b"), -std::numeric_limits<float>::infinity());
    // NaN compares unequal even to itself, so EXPECT_EQ could not be used.
    EXPECT_TRUE(std::isnan(f32("c")));
    EXPECT_EQ(f32("d"), 0.12f);
}

TEST(TomlFields, CharactersAndLists) {
    auto character = [](const std::string& s) {
        return read_value<char32_t>(s, read_char, [](const char32_t& c) { return std::to_string(c); });
    };
    // The code point is printed in decimal: hexadecimal 2609 is 9737.
    EXPECT_EQ(character("\"\u2609\""), "9737");
    EXPECT_EQ(character("\"x\""), "120");
    // The string must hold exactly one character. Two or none are an invalid value, whereas a
    // number is an invalid type.
    EXPECT_EQ(character("\"ab\""),
              "invalid value: string \"ab\", expected a character for key `value` at line 1 column 9");
    EXPECT_EQ(character("\"\""), "invalid value: string \"\", expected a character for key `value` at line 1 column 9");
    EXPECT_EQ(character("1"), "invalid type: integer `1`, expected a character for key `value` at line 1 column 9");

    auto strings = [](const std::string& s) {
        return read_value<std::vector<std::string>>(s, read_string_list, [](const std::vector<std::string>& v) {
            std::string out;
            for (const auto& item : v) out += item + ";";
            return out;
        });
    };
    EXPECT_EQ(strings("[\"a\", \"b\"]"), "a;b;");
    EXPECT_EQ(strings("[]"), "");
    // A lone string is not taken as a list of one.
    EXPECT_EQ(strings("\"a\""), "invalid type: string \"a\", expected a sequence for key `value` at line 1 column 9");
    // The path names the faulty element, counting from zero, and the position is that of the
    // element: the 2 stands in column 15.
    EXPECT_EQ(strings("[\"a\", 2]"),
              "invalid type: integer `2`, expected a string for key `value[1]` at line 1 column 15");
}

TEST(TomlFields, MessagesQuoteUserTextOnOneLine) {
    auto string = [](const std::string& s) {
        // Reads a string as a boolean on purpose, so that the error has to quote the text. The
        // printer is there only to complete the call.
        return read_value<bool>(s, read_bool, [](const bool&) { return std::string("?"); });
    };
    // The line feed and the quote inside the value appear escaped, which keeps the message on one
    // line.
    EXPECT_EQ(string("\"a\\nb\\\"c\""),
              "invalid type: string \"a\\nb\\\"c\", expected a boolean for key `value` at line 1 column 9");
}

// The order matters: read_word_index answers with a position in the list, and the messages name
// the words in the same order.
constexpr std::string_view kOrientation[] = {"default", "flipped"};
constexpr std::string_view kFormat[] = {"default", "roman", "unicode", "marked"};
constexpr std::string_view kPolicy[] = {"ignore"};

std::string word(const std::string& snippet, std::span<const std::string_view> words) {
    korvix::Result<TomlValue> document = parse_toml_document("value = " + snippet + "\n");
    if (!document) return "syntax: " + document.error().message;
    const TomlField root{*document, ""};
    TomlRead<std::size_t> read = read_word_index(root.child("value", *document->find("value")), words);
    // Turns the index back into its word, so a wrong index shows up as a wrong word. Only the bare
    // message is returned on failure, without the key and position that display() adds.
    return read ? std::string(words[*read]) : read.error().message;
}

TEST(TomlFields, WordsAsStringOrOneEntryTable) {
    struct Case { const char* snippet; std::span<const std::string_view> words; const char* expected; };
    // The three lists differ in length because the wording does: one word is named alone, two are
    // joined by "or", and more follow "one of". Words are matched with their case, so Roman is
    // unknown. In the table form the single key is the word, and its value must be an empty table
    // or an empty array.
    const Case cases[] = {
        {"\"flipped\"", kOrientation, "flipped"},
        {"{ flipped = {} }", kOrientation, "flipped"},
        {"{ flipped = [] }", kOrientation, "flipped"},
        {"\"up\"", kOrientation, "unknown variant `up`, expected `default` or `flipped`"},
        {"\"Roman\"", kFormat, "unknown variant `Roman`, expected one of `default`, `roman`, `unicode`, `marked`"},
        {"\"drop\"", kPolicy, "unknown variant `drop`, expected `ignore`"},
        {"{ up = {} }", kOrientation, "unknown variant `up`, expected `default` or `flipped`"},
        {"\"x\\ny\"", kPolicy, "unknown variant `x\\ny`, expected `ignore`"},
        {"1", kOrientation, "wanted string or table"},
        {"[]", kOrientation, "wanted string or table"},
        {"{}", kOrientation, "wanted exactly 1 element, found 0 elements"},
        {"{ default = {}, flipped = {} }", kOrientation, "wanted exactly 1 element, more than 1 element"},
        {"{ flipped = { a = 1 } }", kOrientation, "expected empty table"},
        {"{ flipped = [1] }", kOrientation, "expected empty array"},
        {"{ flipped = 1 }", kOrientation, "expected table, found integer"},
        {"{ flipped = \"x\" }", kOrientation, "expected table, found string"},
    };
    for (const Case& c : cases) EXPECT_EQ(word(c.snippet, c.words), c.expected) << c.snippet;
}

// The fields are optional so that a key left out can be told from one set to zero.
struct Dim {
    std::optional<float> opacity;
    std::optional<float> opacity_night;
    std::optional<std::string> color;
};
// The order also fixes the array form: element 0 is read as opacity, element 1 as opacity_night
// and element 2 as color. Moving an entry changes what existing arrays mean.
constexpr TomlKey<Dim> kDimKeys[] = {
    {"opacity", read_into<&Dim::opacity, read_f32>},
    {"opacity_night", read_into<&Dim::opacity_night, read_f32>},
    {"color", read_into<&Dim::color, read_string>},
};
// The last number is the fewest elements an array may have. With 3 the array [1] is refused, and
// with 1 it is accepted.
constexpr TomlRecord<Dim> kDimRecord{"GeneralDimOptions", kDimKeys, 3};
constexpr TomlRecord<Dim> kLenientDimRecord{"GeneralDimOptions", kDimKeys, 1};

std::string record(const std::string& snippet, const TomlRecord<Dim>& shape) {
    korvix::Result<TomlValue> document = parse_toml_document("value = " + snippet + "\n");
    if (!document) return "syntax: " + document.error().message;
    const TomlField root{*document, ""};
    // The last argument is the record to start from, and fields the text does not mention keep its
    // values. Only opacity_night is set there, which is why 0.500000 appears in results whose
    // snippet never names it.
    TomlRead<Dim> dim = read_record(root.child("value", *document->find("value")), shape, Dim{{}, 0.5f, {}});
    if (!dim) return dim.error().display();
    auto show = [](const auto& v) { return v ? std::to_string(*v) : std::string("-"); };
    return show(dim->opacity) + " " + show(dim->opacity_night) + " " + dim->color.value_or("-");
}

TEST(TomlFields, RecordsAsTableOrPositionalArray) {
    struct Case { const char* snippet; const TomlRecord<Dim>& shape; const char* expected; };
    // Elements beyond the last key are ignored, and key names are matched with their case: Opacity
    // is unknown, so its wrong type goes unnoticed. Faults inside the record extend the path,
    // giving value[0] in the array form and value.color in the table form.
    const Case cases[] = {
        {"{ color = \"#000000\", opacity = 1 }", kDimRecord, "1.000000 0.500000 #000000"},
        {"{ Opacity = true, style = 1 }", kDimRecord, "- 0.500000 -"},  // unknown keys skipped unread
        {"[1, 2.0, \"x\", \"extra\"]", kDimRecord, "1.000000 2.000000 x"},
        {"[1]", kDimRecord,
         "invalid length 1, expected struct GeneralDimOptions with 3 elements for key `value` at line 1 column 9"},
        {"[1]", kLenientDimRecord, "1.000000 0.500000 -"},
        {"[true]", kDimRecord, "invalid type: boolean `true`, expected f32 for key `value[0]` at line 1 column 10"},
        {"{ color = 1 }", kDimRecord, "invalid type: integer `1`, expected a string for key `value.color` at line 1 column 19"},
        {"5", kDimRecord, "invalid type: integer `5`, expected struct GeneralDimOptions for key `value` at line 1 column 9"},
    };
    for (const Case& c : cases) EXPECT_EQ(record(c.snippet, c.shape), c.expected) << c.snippet;
}

}  // namespace
}  // namespace korvix_engine::formats
