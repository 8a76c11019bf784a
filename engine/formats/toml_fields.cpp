/*
 * Typed readers check the kind of a TomlField's value, convert it, and otherwise return a
 * TomlReadError. Failures go through TomlField::fail, which stamps the message with the field's
 * key path and the value's position; display later joins the three into one line. Paths grow as
 * callers descend with child and element, so a reader for a nested value must be given the field
 * made by one of them, or its error would name the wrong place. The readers keep no state and stop
 * at the first fault.
 */
#include "engine/formats/toml_fields.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "engine/types/text_escape.h"
#include "base/utf8/utf8.h"

namespace korvix_engine::formats {
namespace {

using types::escape_control_characters;

// A user's word inside a message: control characters escaped so the message
// stays on one line.
std::string quoted_string(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Quotes and backslashes are escaped before the control characters; the other order would
        // also double any backslash that the later pass adds. The text a"b comes out as "a\"b".
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return escape_control_characters(out) + "\"";
}

// Gives the shortest text that reads back as the same double, kept recognisable as a float: 2.0 is
// first written as 2 and then gains ".0", while 1e+300 already has an "e". NaN and the infinities
// are handled first because they would otherwise end up as "nan.0" and "inf.0". The shortest form
// of a double fits easily in 64 characters, so the conversion's error code is not looked at.
std::string float_text(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string out(buffer, end);
    if (out.find_first_of(".e") == std::string::npos) out += ".0";
    return out;
}

template <class Int>
TomlRead<Int> read_integer(const TomlField& field, std::string_view type_name) {
    const TomlValue& value = field.value;
    if (value.kind != TomlValue::Kind::Integer) return invalid_type(field, type_name);
    // std::in_range compares the true values, so a sign or size mismatch cannot wrap: -1 fails for
    // u32 and 70000 fails for i16. The cast below is therefore exact.
    if (!std::in_range<Int>(value.integer)) {
        return field.fail("invalid value: " + describe_unexpected(value) + ", expected " + std::string(type_name));
    }
    return static_cast<Int>(value.integer);
}

std::string expected_words(std::span<const std::string_view> words) {
    auto tick = [](std::string_view word) { return "`" + std::string(word) + "`"; };
    if (words.empty()) return "there are no variants";
    if (words.size() == 1) return "expected " + tick(words[0]);
    if (words.size() == 2) return "expected " + tick(words[0]) + " or " + tick(words[1]);
    std::string out = "expected one of ";
    for (std::size_t i = 0; i < words.size(); ++i) out += (i ? ", " : "") + tick(words[i]);
    return out;
}

// The comparison is exact, letter case included, and the result is the word's position in the
// list. On failure the message names all the accepted words.
TomlRead<std::size_t> find_word(const TomlField& field, std::string_view word,
                                std::span<const std::string_view> words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == word) return i;
    }
    return field.fail("unknown variant `" + escape_control_characters(word) + "`, " + expected_words(words));
}

}  // namespace

std::string TomlReadError::display() const {
    std::string out = message;
    if (!path.empty()) out += " for key `" + escape_control_characters(path) + "`";
    if (position.line != 0) {
        out += " at line " + std::to_string(position.line) + " column " + std::to_string(position.column);
    }
    return out;
}

// At the root the path is empty, so the key stands alone without a leading dot: "menu", then
// "menu.colors".
TomlField TomlField::child(std::string_view key, const TomlValue& child_value) const {
    return {child_value, path.empty() ? std::string(key) : path + "." + std::string(key)};
}

// Indexes count from 0 and follow the path without a dot, so the second colour is
// "menu.colors[1]".
TomlField TomlField::element(std::size_t index, const TomlValue& item) const {
    return {item, path + "[" + std::to_string(index) + "]"};
}

// The position is that of the value, not of its key, so the error points to the right of the
// equals sign.
korvix::Failure<TomlReadError> TomlField::fail(std::string message) const {
    return korvix::fail(TomlReadError{std::move(message), path, value.position});
}

std::string describe_unexpected(const TomlValue& value) {
    switch (value.kind) {
        case TomlValue::Kind::String: return "string " + quoted_string(value.text);
        case TomlValue::Kind::Integer: return "integer `" + std::to_string(value.integer) + "`";
        case TomlValue::Kind::Float: return "floating point `" + float_text(value.floating) + "`";
        case TomlValue::Kind::Boolean: return std::string("boolean `") + (value.boolean ? "true" : "false") + "`";
        case TomlValue::Kind::DateTime: return "datetime `" + value.text + "`";
        case TomlValue::Kind::Array: return "sequence";
        case TomlValue::Kind::Table: return "map";
    }
    // Reached only if kind holds no named enumerator. Leaving out a default case lets the compiler
    // warn when a Kind is added and not handled here.
    return "value";
}

// These names differ from those of describe_unexpected ("table" against "map", "float" against
// "floating point"), so the two are not interchangeable in messages. The views refer to string
// literals and stay valid.
std::string_view kind_name(const TomlValue& value) {
    switch (value.kind) {
        case TomlValue::Kind::String: return "string";
        case TomlValue::Kind::Integer: return "integer";
        case TomlValue::Kind::Float: return "float";
        case TomlValue::Kind::Boolean: return "boolean";
        case TomlValue::Kind::DateTime: return "datetime";
        case TomlValue::Kind::Array: return "array";
        case TomlValue::Kind::Table: return "table";
    }
    return "value";
}

// expected is inserted as it stands, so callers supply the article where one is wanted: "a
// boolean", but "f64".
korvix::Failure<TomlReadError> invalid_type(const TomlField& field, std::string_view expected) {
    return field.fail("invalid type: " + describe_unexpected(field.value) + ", expected " + std::string(expected));
}

// Meant for a field that holds an array, as the length comes from items; count is the number of
// elements wanted.
korvix::Failure<TomlReadError> invalid_length(const TomlField& field, std::string_view name, std::size_t count) {
    return field.fail("invalid length " + std::to_string(field.value.items.size()) + ", expected struct " +
                      std::string(name) + " with " + std::to_string(count) + " elements");
}

TomlRead<bool> read_bool(const TomlField& field) {
    if (field.value.kind != TomlValue::Kind::Boolean) return invalid_type(field, "a boolean");
    return field.value.boolean;
}

TomlRead<double> read_f64(const TomlField& field) {
    const TomlValue& value = field.value;
    if (value.kind == TomlValue::Kind::Float) return value.floating;
    // Whole numbers may be written without a decimal point. Beyond 2^53 they can be rounded:
    // 9007199254740993 becomes 9007199254740992.
    if (value.kind == TomlValue::Kind::Integer) return static_cast<double>(value.integer);
    return invalid_type(field, "f64");
}

TomlRead<float> read_f32(const TomlField& field) {
    const TomlValue& value = field.value;
    // Every 64-bit integer lies within the float range, so no overflow check is needed, though
    // 16777217 is rounded to 16777216.
    if (value.kind == TomlValue::Kind::Integer) return static_cast<float>(value.integer);
    if (value.kind != TomlValue::Kind::Float) return invalid_type(field, "f32");
    const double wide = value.floating;
    // Narrowing a finite double beyond the float range is undefined; say infinite.
    if (std::isfinite(wide) && std::fabs(wide) > std::numeric_limits<float>::max()) {
        return wide < 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
    }
    // NaN and the infinities skip the range check above and convert as they are; 1e39 has already
    // been returned as infinity.
    return static_cast<float>(wide);
}

TomlRead<std::string> read_string(const TomlField& field) {
    if (field.value.kind != TomlValue::Kind::String) return invalid_type(field, "a string");
    return field.value.text;
}

TomlRead<char32_t> read_char(const TomlField& field) {
    const TomlValue& value = field.value;
    if (value.kind != TomlValue::Kind::String) return invalid_type(field, "a character");
    const std::optional<korvix::utf8::DecodedChar> first = korvix::utf8::decode(value.text);
    // The decoded length is in bytes, so it equals the size only when one character fills the
    // whole string: a two-byte "é" passes, while "ab" has length 1 against size 2 and fails.
    if (!first || first->length != value.text.size()) {
        return field.fail("invalid value: " + describe_unexpected(value) + ", expected a character");
    }
    return first->code_point;
}

TomlRead<std::vector<std::string>> read_string_list(const TomlField& field) {
    if (!field.value.is_array()) return invalid_type(field, "a sequence");
    std::vector<std::string> out;
    out.reserve(field.value.items.size());
    for (std::size_t i = 0; i < field.value.items.size(); ++i) {
        // Reading through element puts the index in the path, so the error names the faulty item.
        // The first such item discards the list; an empty array gives an empty list.
        TomlRead<std::string> text = read_string(field.element(i, field.value.items[i]));
        if (!text) return korvix::fail(std::move(text).error());
        out.push_back(std::move(*text));
    }
    return out;
}

TomlRead<std::vector<double>> read_f64_list(const TomlField& field) {
    if (!field.value.is_array()) return invalid_type(field, "a sequence");
    std::vector<double> out;
    out.reserve(field.value.items.size());
    for (std::size_t i = 0; i < field.value.items.size(); ++i) {
        // Integers and floats may be mixed, as read_f64 takes both: [1, 2.5] gives 1.0 and 2.5.
        TomlRead<double> number = read_f64(field.element(i, field.value.items[i]));
        if (!number) return korvix::fail(std::move(number).error());
        out.push_back(*number);
    }
    return out;
}

TomlRead<std::int16_t> read_i16(const TomlField& field) { return read_integer<std::int16_t>(field, "i16"); }
TomlRead<std::int32_t> read_i32(const TomlField& field) { return read_integer<std::int32_t>(field, "i32"); }
TomlRead<std::uint16_t> read_u16(const TomlField& field) { return read_integer<std::uint16_t>(field, "u16"); }
TomlRead<std::uint32_t> read_u32(const TomlField& field) { return read_integer<std::uint32_t>(field, "u32"); }
// The parsed integer is a signed 64-bit value, so the largest number this can return is
// 9223372036854775807.
TomlRead<std::uint64_t> read_u64(const TomlField& field) { return read_integer<std::uint64_t>(field, "u64"); }

// Accepts a word as a plain string or as the only key of a table with an empty payload: "never", {
// never = {} } and { never = [] } give the same index.
TomlRead<std::size_t> read_word_index(const TomlField& field, std::span<const std::string_view> words) {
    const TomlValue& value = field.value;
    if (value.kind == TomlValue::Kind::String) return find_word(field, value.text, words);
    if (!value.is_table()) return field.fail("wanted string or table");
    // This check must come before front(), which is undefined on an empty vector.
    if (value.entries.empty()) return field.fail("wanted exactly 1 element, found 0 elements");
    if (value.entries.size() > 1) return field.fail("wanted exactly 1 element, more than 1 element");

    const TomlValue::Entry& entry = value.entries.front();
    // The word is checked before its payload, so an unknown word is reported first. The error uses
    // the outer field, and so gives the position of the table.
    TomlRead<std::size_t> index = find_word(field, entry.key, words);
    if (!index) return index;
    const TomlValue& payload = entry.value;
    if (payload.is_table()) {
        if (!payload.entries.empty()) return field.fail("expected empty table");
    } else if (payload.is_array()) {
        if (!payload.items.empty()) return field.fail("expected empty array");
    } else {
        return field.fail("expected table, found " + std::string(kind_name(payload)));
    }
    return index;
}

}  // namespace korvix_engine::formats
