#pragma once
// The typed-reading layer over a parsed TOML document. It is strict where the
// TOML library is lenient: booleans only from booleans, integers only from
// integers inside the range of their type, floats from floats or integers, texts
// only from strings. It also gives the record and word forms of the engine's
// configuration tables, with the exact messages users see:
//   a record is a table (unknown keys skipped) or an array of its values in key
//   order; a word is a string or a table with one entry {word = {}}.
// Every failure carries the key path and position of the value that caused it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/formats/toml_document.h"

namespace korvix_engine::formats {

struct TomlReadError {
    std::string message;
    std::string path;  // "options.sliver_width"; empty at the root
    TomlPosition position;

    // "<message> for key `<path>` at line <l> column <c>"
    std::string display() const;
};

template <class T>
using TomlRead = korvix::Result<T, TomlReadError>;
using TomlReadStatus = korvix::Result<void, TomlReadError>;

// A value together with the key path that leads to it.
struct TomlField {
    const TomlValue& value;
    std::string path;

    TomlField child(std::string_view key, const TomlValue& child_value) const;
    TomlField element(std::size_t index, const TomlValue& item) const;
    korvix::Failure<TomlReadError> fail(std::string message) const;
};

// "integer `5`", "string \"ab\"", "floating point `1.5`", "boolean `true`",
// "sequence", "map": how a message names a value it did not expect.
std::string describe_unexpected(const TomlValue& value);
// The TOML name of the value's kind: "string", "integer", "float", ...
std::string_view kind_name(const TomlValue& value);

// "invalid type: <unexpected>, expected <expected>"
korvix::Failure<TomlReadError> invalid_type(const TomlField& field, std::string_view expected);

TomlRead<bool> read_bool(const TomlField& field);
TomlRead<double> read_f64(const TomlField& field);
// Single precision; a value beyond its range becomes infinite.
TomlRead<float> read_f32(const TomlField& field);
TomlRead<std::string> read_string(const TomlField& field);
// A string of exactly one Unicode scalar value.
TomlRead<char32_t> read_char(const TomlField& field);
TomlRead<std::vector<std::string>> read_string_list(const TomlField& field);
TomlRead<std::vector<double>> read_f64_list(const TomlField& field);

TomlRead<std::int16_t> read_i16(const TomlField& field);
TomlRead<std::int32_t> read_i32(const TomlField& field);
TomlRead<std::uint16_t> read_u16(const TomlField& field);
TomlRead<std::uint32_t> read_u32(const TomlField& field);
TomlRead<std::uint64_t> read_u64(const TomlField& field);

// One of `words` (case-sensitive), as a string or as {word = {}} / {word = []};
// gives the index of the word.
TomlRead<std::size_t> read_word_index(const TomlField& field, std::span<const std::string_view> words);

template <class Enum, std::size_t N>
TomlRead<Enum> read_word(const TomlField& field, const std::string_view (&words)[N]) {
    TomlRead<std::size_t> index = read_word_index(field, words);
    if (!index) return korvix::fail(std::move(index).error());
    return static_cast<Enum>(*index);
}

// One key of a record: its name and how its value is read into the record.
template <class Record>
struct TomlKey {
    std::string_view name;
    TomlReadStatus (*read)(Record& record, const TomlField& value);
};

// The shape of a record: its name in messages, its keys in declaration order
// (which is also the order of the array form) and how many leading elements the
// array form must give (the rest may be left off the end).
template <class Record>
struct TomlRecord {
    std::string_view name;
    std::span<const TomlKey<Record>> keys;
    std::size_t required_in_array;
};

// "invalid length <n>, expected struct <name> with <count> elements"
korvix::Failure<TomlReadError> invalid_length(const TomlField& field, std::string_view name, std::size_t count);

// Reads a record over `record` (which may hold defaults for keys that do not
// occur). A table's known keys are read in the order of the text and unknown keys
// are skipped without looking at their values; an array gives the keys' values
// in declaration order.
template <class Record>
TomlRead<Record> read_record(const TomlField& field, const TomlRecord<Record>& shape, Record record = {}) {
    const TomlValue& value = field.value;
    if (value.is_table()) {
        for (const TomlValue::Entry& entry : value.entries) {
            for (const TomlKey<Record>& key : shape.keys) {
                if (key.name != entry.key) continue;
                TomlReadStatus status = key.read(record, field.child(entry.key, entry.value));
                if (!status) return korvix::fail(std::move(status).error());
                break;
            }
        }
        return record;
    }
    if (value.is_array()) {
        for (std::size_t index = 0; index < shape.keys.size(); ++index) {
            if (index >= value.items.size()) {
                if (index < shape.required_in_array) return invalid_length(field, shape.name, shape.keys.size());
                break;
            }
            TomlReadStatus status = shape.keys[index].read(record, field.element(index, value.items[index]));
            if (!status) return korvix::fail(std::move(status).error());
        }
        return record;
    }
    return invalid_type(field, "struct " + std::string(shape.name));
}

// Stores a read value into a field, or passes the failure on.
template <class T, class Target>
TomlReadStatus store(TomlRead<T> read, Target& target) {
    if (!read) return korvix::fail(std::move(read).error());
    target = std::move(*read);
    return {};
}

template <class Member>
struct TomlMemberOf;
template <class Record, class T>
struct TomlMemberOf<T Record::*> {
    using RecordType = Record;
};

// The TomlKey reader that reads a value with `Reader` into `Member`:
//   {"sliver_width", read_into<&MainOptions::sliver_width, read_u16>}
template <auto Member, auto Reader>
TomlReadStatus read_into(typename TomlMemberOf<decltype(Member)>::RecordType& record, const TomlField& field) {
    return store(Reader(field), record.*Member);
}

}  // namespace korvix_engine::formats
