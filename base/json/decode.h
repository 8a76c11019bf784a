#pragma once
// Typed reading of document nodes into records, with the messages of
// messages.h and the place of the fault. Used by every typed JSON reader
// (configuration document, socket envelope, profiles, session).
//
// A record reads from an object (members in any order) or from an array of its
// field values in declaration order. In an object a field given twice is
// refused ("duplicate field `k`"); unknown keys are refused or skipped as the
// record's shape says. Optional fields treat null as absent (read_optional).

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/json/node.h"

namespace korvix::json {

template <class T>
using Decoded = korvix::Result<T, Error>;
using DecodeStatus = korvix::Result<void, Error>;

// The <what> of a message for the value a node holds.
std::string describe(const Node& node);
Error invalid_type(const Node& node, std::string_view expected);
Error invalid_value(const Node& node, std::string_view expected);

// Integers accept only JSON integers (12.0 is a float and refused as an
// invalid type); one outside [min, max] is an invalid value.
Decoded<std::uint64_t> read_unsigned(const Node& node, std::uint64_t max, std::string_view expected);
Decoded<std::int64_t> read_signed(const Node& node, std::int64_t min, std::int64_t max,
                                  std::string_view expected);
inline Decoded<std::uint8_t> read_u8(const Node& node) {
    auto n = read_unsigned(node, 0xFF, "u8");
    if (!n) return korvix::fail(std::move(n).error());
    return static_cast<std::uint8_t>(*n);
}
inline Decoded<std::uint16_t> read_u16(const Node& node) {
    auto n = read_unsigned(node, 0xFFFF, "u16");
    if (!n) return korvix::fail(std::move(n).error());
    return static_cast<std::uint16_t>(*n);
}
inline Decoded<std::uint32_t> read_u32(const Node& node) {
    auto n = read_unsigned(node, 0xFFFF'FFFF, "u32");
    if (!n) return korvix::fail(std::move(n).error());
    return static_cast<std::uint32_t>(*n);
}
inline Decoded<std::uint64_t> read_u64(const Node& node) {
    return read_unsigned(node, std::numeric_limits<std::uint64_t>::max(), "u64");
}
inline Decoded<std::int32_t> read_i32(const Node& node) {
    auto n = read_signed(node, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max(), "i32");
    if (!n) return korvix::fail(std::move(n).error());
    return static_cast<std::int32_t>(*n);
}
inline Decoded<std::int64_t> read_i64(const Node& node) {
    return read_signed(node, std::numeric_limits<std::int64_t>::min(),
                       std::numeric_limits<std::int64_t>::max(), "i64");
}
// Any JSON number.
Decoded<double> read_f64(const Node& node);
Decoded<bool> read_bool(const Node& node);
Decoded<std::string> read_string(const Node& node);

// Null counts as absent; otherwise `read` decides.
template <class Read>
auto read_optional(const Node& node, Read&& read)
    -> Decoded<std::optional<std::remove_cvref_t<decltype(*read(node))>>> {
    using T = std::remove_cvref_t<decltype(*read(node))>;
    if (node.is_null()) return std::optional<T>();
    auto value = read(node);
    if (!value) return korvix::fail(std::move(value).error());
    return std::optional<T>(std::move(*value));
}

// One word of an enumeration, written as a string or as an object whose only
// key is the word and whose value is null. Returns the word's index in `words`;
// an unknown word gives "unknown variant `w`, expected <words>".
Decoded<std::size_t> read_word(const Node& node, std::span<const std::string_view> words);

enum class UnknownFields : std::uint8_t { Refuse, Skip };

struct RecordShape {
    std::string_view name;                     // "Rule": messages say "struct Rule"
    std::span<const std::string_view> fields;  // declaration order, at most 64
    std::uint64_t required;                    // bit i set: fields[i] must be present
    std::size_t min_array_length;              // fewest values in the array form
    UnknownFields unknown;
};

namespace detail {
DecodeStatus check_record_kind(const Node& node, const RecordShape& shape);
std::optional<std::size_t> field_index(const RecordShape& shape, std::string_view key);
Error unknown_field_error(const NodeMember& member, const RecordShape& shape);
Error duplicate_field_error(const NodeMember& member);
DecodeStatus check_required(const Node& node, const RecordShape& shape, std::uint64_t seen);
}  // namespace detail

// Calls on_field(index, value) -> DecodeStatus for every field present, in
// document order, and stops at the first fault. Missing required fields are
// reported after the members ("missing field `k`", first in declaration order).
template <class OnField>
DecodeStatus read_record(const Node& node, const RecordShape& shape, OnField&& on_field) {
    if (auto kind = detail::check_record_kind(node, shape); !kind) return kind;
    if (node.is_array()) {
        for (std::size_t i = 0; i < node.items.size(); ++i) {
            if (auto field = on_field(i, node.items[i]); !field) return field;
        }
        return {};
    }
    std::uint64_t seen = 0;
    for (const NodeMember& member : node.members) {
        auto index = detail::field_index(shape, member.key);
        if (!index) {
            if (shape.unknown == UnknownFields::Refuse) {
                return korvix::fail(detail::unknown_field_error(member, shape));
            }
            continue;
        }
        std::uint64_t bit = std::uint64_t{1} << *index;
        if (seen & bit) return korvix::fail(detail::duplicate_field_error(member));
        seen |= bit;
        if (auto field = on_field(*index, member.value); !field) return field;
    }
    return detail::check_required(node, shape, seen);
}

}  // namespace korvix::json
