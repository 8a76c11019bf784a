/*
 * Pins down the JSON text the writers produce, and that the reader takes it back without loss. The
 * first tests feed hand-picked numbers and strings to format_number and quote, where the exact
 * bytes matter. Later ones write whole values in both layouts and parse them again, partly with
 * generated values from fixed seeds so that a failure repeats. The last compares append_compact
 * with the token-by-token Writer, so a difference between the two ways of producing compact text
 * shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "base/json/compact_text.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix::json {
namespace {

TEST(JsonWriter, NumbersTakeShortestRoundTripFormWithPointZeroOnWholeNumbers) {
    struct Case {
        double value;
        const char* text;
    };
    // The text starts from the shorter of fixed and exponent notation: 100.0 begins as "100" and
    // gains ".0", while 1e16 begins as "1e+16" and only loses its plus sign, since an exponent
    // already marks it as a float.
    const Case cases[] = {
        {0.667, "0.667"},
        {1.0, "1.0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {-0.0, "-0.0"},
        {100.0, "100.0"},
        {1e16, "1e16"},
        {1e-5, "1e-5"},
        {123456789012345.0, "123456789012345.0"},
        {-3.556169393814842e-26, "-3.556169393814842e-26"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_number(c.value), c.text) << c.value;
}

TEST(JsonWriter, FloatsReadBackExactly) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach both signs, tiny and huge exponents and full-length digits,
        // which random decimals would seldom do.
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        if (!std::isfinite(d)) continue;
        auto back = parse_value(format_number(d));
        ASSERT_TRUE(back) << format_number(d);
        // A whole number written without ".0" or an exponent would come back as an integer kind.
        ASSERT_EQ(back->kind(), Value::Kind::Float) << format_number(d);
        double read = back->as_float();
        // Compares bits, because == would let -0.0 pass for 0.0.
        ASSERT_EQ(std::memcmp(&d, &read, sizeof d), 0) << format_number(d);
    }
}

TEST(JsonWriter, EscapesOnlyWhatJsonRequires) {
    struct Case {
        std::string text;
        std::string quoted;
    };
    // The NUL case is built by count, since a plain literal would end at it. The slash and 0x7F
    // pass through because JSON does not demand an escape for them.
    const Case cases[] = {
        {"tab\there", R"("tab\there")"},
        {"\b\f\n\r", R"("\b\f\n\r")"},
        {"say \"hi\" \\ /", R"("say \"hi\" \\ /")"},
        {std::string("\x1f\x01", 2), R"("\u001f\u0001")"},
        {std::string(1, '\0'), R"("\u0000")"},
        {"\x7f", "\"\x7f\""},
        {"é", "\"é\""},
    };
    for (const auto& c : cases) EXPECT_EQ(quote(c.text), c.quoted);
}

// Plain text is skipped eight bytes at a time: whatever needs escaping or a
// UTF-8 check is found at every place within and across those blocks.
TEST(JsonWriter, EscapesAreFoundWhereverTheyFallInLongText) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string byte;
        std::string written;
    };
    // The space and 0x7F sit just outside the ranges that need a look and stay as they are. The
    // last two entries are ill-formed and give one replacement character each, "\xE2\x82" too, as
    // its two bytes form a single cut-short sequence.
    const Case cases[] = {
        {"\"", "\\\""}, {"\\", "\\\\"}, {"\n", "\\n"},         {std::string(1, '\0'), "\\u0000"},
        {"\x1f", "\\u001f"}, {"\x7f", "\x7f"}, {" ", " "},             {"\xC3\xA9", "\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, {"\xC0", r},      {"\xE2\x82", r},
    };
    for (const Case& c : cases) {
        // Offsets 0 to 17 cover two whole blocks and run into a third. With 6 bytes before it, the
        // four-byte character fills bytes 6 to 9 and straddles the first boundary; the scan then
        // carries on in blocks from byte 10.
        for (std::size_t before = 0; before <= 17; ++before) {
            const std::string head(before, 'a');
            const std::string tail(19 - before, 'z');
            EXPECT_EQ(quote(head + c.byte + tail), "\"" + head + c.written + tail + "\"")
                << ::testing::PrintToString(c.byte) << " after " << before;
        }
    }
}

// A title with bad bytes must not make the file it is saved in unreadable: each
// ill-formed sequence is written as U+FFFD, one per maximal subpart, and the
// text reads back.
TEST(JsonWriter, IllFormedUtf8IsWrittenAsReplacementCharactersAndReadsBack) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        std::string text;
        std::string written;
    };
    // Where the next letter would be read as a hex digit the literal is split, as in "a\xC0\xAF"
    // "b". In the long entry F1 80 80, E1 80 and C2 are each cut short and give one replacement
    // apiece, whereas the stray continuation bytes 80 and BF near the end count separately.
    const Case cases[] = {
        {"\x80", r},                                  // a lone continuation byte
        {"a\xC0\xAF" "b", "a" + r + r + "b"},          // C0 never starts a character
        {"\xE0\x80\x80", r + r + r},                  // overlong: E0 needs A0..BF next
        {"\xED\xA0\x80", r + r + r},                  // a surrogate
        {"\xF4\x90\x80\x80", r + r + r + r},          // past U+10FFFF
        {"\xF5\xFF", r + r},                          // bytes that start nothing
        {"\xE2\x82", r},                              // cut short at the end
        {"\xF0\x9F\x98!", r + "!"},                  // cut short before ASCII
        {"\xE2\x82\xE2\x82\xAC", r + "\xE2\x82\xAC"},  // cut short before a whole one
        {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
         "a" + r + r + r + "b" + r + "c" + r + r + "d"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // well-formed: as is
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote(c.text), "\"" + c.written + "\"") << ::testing::PrintToString(c.text);
        Object record;
        record.set(c.text, c.text);  // keys go through the same path
        Object expected;
        expected.set(c.written, c.written);
        // The two layouts take different paths, append_compact and Writer, so both are read back.
        for (const std::string& text : {to_compact(record), to_indented(record)}) {
            auto back = parse_value(text);
            ASSERT_TRUE(back) << ::testing::PrintToString(text) << ": " << back.error().text();
            EXPECT_EQ(*back, Value(expected)) << ::testing::PrintToString(c.text);
        }
    }
}

// Members go in out of order, "z" before "empty_list" and "name" before "inner", so the expected
// texts below also show the sorting.
Value sample() {
    Object inner;
    inner.set("z", Value(Array{1, -2, 2.5, true, nullptr}));
    inner.set("empty_list", Array{});
    inner.set("empty_map", Object{});
    Object root;
    root.set("name", "strip");
    root.set("inner", std::move(inner));
    return root;
}

TEST(JsonWriter, CompactFormHasNoSpacesAndSortedKeys) {
    EXPECT_EQ(to_compact(sample()),
              R"({"inner":{"empty_list":[],"empty_map":{},"z":[1,-2,2.5,true,null]},"name":"strip"})");
}

TEST(JsonWriter, IndentedFormUsesTwoSpacesAndNoFinalLineFeed) {
    EXPECT_EQ(to_indented(sample()),
              "{\n"
              "  \"inner\": {\n"
              "    \"empty_list\": [],\n"
              "    \"empty_map\": {},\n"
              "    \"z\": [\n"
              "      1,\n"
              "      -2,\n"
              "      2.5,\n"
              "      true,\n"
              "      null\n"
              "    ]\n"
              "  },\n"
              "  \"name\": \"strip\"\n"
              "}");
    // An empty container has no members, so no line break comes before its closing bracket, and a
    // bare value has no open level to indent in.
    EXPECT_EQ(to_indented(Array{}), "[]");
    EXPECT_EQ(to_indented(Value(3)), "3");
}

TEST(JsonWriter, StreamsDeclarationOrderRecordsAtAnyDepth) {
    std::string out;
    StringSink sink(out);
    Writer writer(sink, Layout::Indented);
    writer.begin_array();
    writer.begin_object();
    // "z" stays ahead of "a": sorting comes from Object, while Writer emits keys in the order of
    // the calls.
    writer.key("z");
    writer.number(std::uint64_t{1});
    writer.key("a");
    writer.string("x");
    writer.end_object();
    writer.end_array();
    EXPECT_EQ(out, "[\n  {\n    \"z\": 1,\n    \"a\": \"x\"\n  }\n]");
}

TEST(JsonWriter, StringRunsBetweenEscapesAreSingleWrites) {
    struct Recorder : Sink {
        std::vector<std::string> pieces;
        void write(std::string_view bytes) override { pieces.emplace_back(bytes); }
    } recorder;
    Writer(recorder, Layout::Compact).string("ab\ncd");
    EXPECT_EQ(recorder.pieces, (std::vector<std::string>{"\"", "ab", "\\n", "cd", "\""}));
}

// Values written and read back come out equal, in both layouts.
Value random_value(std::mt19937& random, int depth) {
    // Past depth 4 only the six scalar kinds can be drawn, which is what ends the recursion. Both
    // moduli have to follow the cases below.
    int kind = static_cast<int>(random() % (depth > 4 ? 6 : 8));
    switch (kind) {
        case 0: return Value();
        case 1: return Value(random() % 2 == 0);
        // A 32-bit draw shifted by 20 gives up to 52 bits, so integers beyond 32 bits are covered
        // too.
        case 2: return Value(static_cast<std::uint64_t>(random()) << 20);
        // Ranges from -1 to -100000; a zero would be stored as Unsigned.
        case 3: return Value(-static_cast<std::int64_t>(random() % 100000) - 1);
        case 4: return Value(static_cast<double>(random()) / 7.0);
        case 5: {
            std::string s;
            int length = static_cast<int>(random() % 6);
            static const char* const pieces[] = {"a", "\"", "\\", "\n", "\x01", "é", "\x7f"};
            for (int i = 0; i < length; ++i) s += pieces[random() % 7];
            return Value(s);
        }
        case 6: {
            Array array;
            int length = static_cast<int>(random() % 4);
            for (int i = 0; i < length; ++i) array.push_back(random_value(random, depth + 1));
            return Value(std::move(array));
        }
        default: {
            Object object;
            int length = static_cast<int>(random() % 4);
            for (int i = 0; i < length; ++i) {
                // Up to three draws from five letters can repeat a key, in which case set replaces
                // the earlier value.
                object.set(std::string(1, static_cast<char>('a' + random() % 5)),
                           random_value(random, depth + 1));
            }
            return Value(std::move(object));
        }
    }
}

TEST(JsonWriter, WrittenValuesReadBackEqual) {
    std::mt19937 random(11);
    for (int i = 0; i < 500; ++i) {
        Value value = random_value(random, 0);
        for (const std::string& text : {to_compact(value), to_indented(value)}) {
            auto back = parse_value(text);
            ASSERT_TRUE(back) << text << ": " << back.error().text();
            EXPECT_EQ(*back, value) << text;
        }
    }
}

// Calls Writer directly because to_compact itself goes through append_compact, and the test would
// then compare that function with itself.
std::string written_by_tokens(const Value& value) {
    std::string out;
    StringSink sink(out);
    Writer(sink, Layout::Compact).value(value);
    return out;
}

// The string writer is the reference; appending to what is already there keeps it.
TEST(JsonCompactText, IsByteForByteWhatTheTokenWriterGives) {
    Object escapes;
    // The length of 9 counts 0x01, 0x1F, 0x7F, the space, "caf" and the two bytes of é.
    escapes.set("tab\there \"q\" \\", std::string("\x01\x1f\x7f caf\xC3\xA9", 9));
    escapes.set("bad \xC0\xAF bytes", "\xF0\x9F\x98! \xED\xA0\x80 \xE2\x82");
    Object nested;
    nested.set("lists", Array{Array{}, Array{Object{}}, Array{nullptr, false, true}});
    // The largest unsigned and the smallest signed integer have the longest integer texts, 20
    // characters each.
    nested.set("numbers", Array{0, -1, std::numeric_limits<std::uint64_t>::max(),
                                std::numeric_limits<std::int64_t>::min(), 0.5, -0.0, 1e16, 1e-5, 100.0});
    const Value cases[] = {Value(), Value(true), Value(3.25), Value(""), Value(Array{}), Value(Object{}),
                           sample(), Value(std::move(escapes)), Value(std::move(nested))};
    for (const Value& value : cases) {
        std::string out = "prefix";
        append_compact(out, value);
        EXPECT_EQ(out, "prefix" + written_by_tokens(value));
    }
    std::mt19937 random(23);
    for (int i = 0; i < 500; ++i) {
        const Value value = random_value(random, 0);
        std::string out;
        append_compact(out, value);
        ASSERT_EQ(out, written_by_tokens(value));
    }
}

}  // namespace
}  // namespace korvix::json
