/*
 * Turns parsed nodes into numbers, booleans, strings and word indexes, or into an error that
 * carries a position in the document. The integer readers check the node's kind before its range,
 * and describe supplies the text for what was found. The functions in detail serve read_record:
 * the kind check runs before its loop over members, the lookup within it and the required check
 * after it.
 */
#include "base/json/decode.h"

#include "base/json/messages.h"

namespace korvix::json {

std::string describe(const Node& node) {
    switch (node.kind) {
        case Node::Kind::Null: return std::string(kDescribeNull);
        case Node::Kind::Bool: return describe_bool(node.boolean);
        case Node::Kind::Unsigned: return describe_unsigned(node.unsigned_number);
        case Node::Kind::Signed: return describe_signed(node.signed_number);
        case Node::Kind::Float: return describe_float(node.float_number);
        case Node::Kind::String: return describe_string(node.text);
        case Node::Kind::Array: return std::string(kDescribeSequence);
        case Node::Kind::Object: return std::string(kDescribeMap);
    }
    return {};
}

Error invalid_type(const Node& node, std::string_view expected) {
    return {json::invalid_type(describe(node), expected), node.position};
}

Error invalid_value(const Node& node, std::string_view expected) {
    return {json::invalid_value(describe(node), expected), node.position};
}

Decoded<std::uint64_t> read_unsigned(const Node& node, std::uint64_t max, std::string_view expected) {
    // A Signed node is still an integer, so it is reported as out of range, while a float or a
    // string is the wrong type.
    if (node.kind == Node::Kind::Signed) return korvix::fail(invalid_value(node, expected));
    if (node.kind != Node::Kind::Unsigned) return korvix::fail(invalid_type(node, expected));
    if (node.unsigned_number > max) return korvix::fail(invalid_value(node, expected));
    return node.unsigned_number;
}

// Unsigned nodes are checked only against max and Signed ones only against min, so min must not be
// above 0, max must not be negative, and a Signed node is taken to be no larger than max. For i32,
// an Unsigned 3000000000 exceeds 2147483647 and is refused before the cast.
Decoded<std::int64_t> read_signed(const Node& node, std::int64_t min, std::int64_t max,
                                  std::string_view expected) {
    if (node.kind == Node::Kind::Unsigned) {
        if (node.unsigned_number > static_cast<std::uint64_t>(max)) {
            return korvix::fail(invalid_value(node, expected));
        }
        return static_cast<std::int64_t>(node.unsigned_number);
    }
    if (node.kind != Node::Kind::Signed) return korvix::fail(invalid_type(node, expected));
    if (node.signed_number < min) return korvix::fail(invalid_value(node, expected));
    return node.signed_number;
}

Decoded<double> read_f64(const Node& node) {
    switch (node.kind) {
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        case Node::Kind::Unsigned: return static_cast<double>(node.unsigned_number);
        case Node::Kind::Signed: return static_cast<double>(node.signed_number);
        case Node::Kind::Float: return node.float_number;
        default: return korvix::fail(invalid_type(node, "f64"));
    }
}

Decoded<bool> read_bool(const Node& node) {
    if (node.kind != Node::Kind::Bool) return korvix::fail(invalid_type(node, "a boolean"));
    return node.boolean;
}

Decoded<std::string> read_string(const Node& node) {
    if (node.kind != Node::Kind::String) return korvix::fail(invalid_type(node, "a string"));
    return node.text;
}

Decoded<std::size_t> read_word(const Node& node, std::span<const std::string_view> words) {
    auto lookup = [&](std::string_view word, Position where) -> Decoded<std::size_t> {
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (words[i] == word) return i;
        }
        return korvix::fail(Error{unknown_variant(word, words), where});
    };
    if (node.is_string()) return lookup(node.text, node.position);
    if (node.is_object()) {
        // Refusing an empty object here too is what makes front() valid below.
        if (node.members.size() != 1) {
            return korvix::fail(invalid_value(node, "map with a single key"));
        }
        const NodeMember& only = node.members.front();
        // The word is looked up before its value is checked, so an unknown key is reported even
        // when the value is not null.
        auto index = lookup(only.key, only.key_position);
        if (!index) return index;
        if (!only.value.is_null()) return korvix::fail(invalid_type(only.value, "null"));
        return index;
    }
    return korvix::fail(invalid_type(node, "string or map"));
}

namespace detail {

namespace {
std::string struct_name(const RecordShape& shape) { return "struct " + std::string(shape.name); }

std::string struct_with_length(const RecordShape& shape) {
    return struct_name(shape) + " with " + std::to_string(shape.fields.size()) + " elements";
}
}  // namespace

DecodeStatus check_record_kind(const Node& node, const RecordShape& shape) {
    if (node.is_array()) {
        std::size_t n = node.items.size();
        // With 4 fields and a minimum of 2, lengths 1 and 5 are refused. The upper limit keeps
        // read_record's index inside fields; the lower one is the only presence check for arrays,
        // which do not reach check_required.
        if (n < shape.min_array_length || n > shape.fields.size()) {
            return korvix::fail(Error{invalid_length(n, struct_with_length(shape)), node.position});
        }
        return {};
    }
    if (!node.is_object()) return korvix::fail(invalid_type(node, struct_name(shape)));
    return {};
}

// The index is also the field's bit number in read_record's seen mask.
std::optional<std::size_t> field_index(const RecordShape& shape, std::string_view key) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        if (shape.fields[i] == key) return i;
    }
    return std::nullopt;
}

Error unknown_field_error(const NodeMember& member, const RecordShape& shape) {
    return {unknown_field(member.key, shape.fields), member.key_position};
}

Error duplicate_field_error(const NodeMember& member) {
    return {duplicate_field(member.key), member.key_position};
}

// With required 0b101 and seen 0b001, the loop stops at i = 2 and reports fields[2]. A missing
// field has no position of its own, so the error points at the node's end. The shift allows 64
// fields at most.
DecodeStatus check_required(const Node& node, const RecordShape& shape, std::uint64_t seen) {
    for (std::size_t i = 0; i < shape.fields.size(); ++i) {
        std::uint64_t bit = std::uint64_t{1} << i;
        if ((shape.required & bit) && !(seen & bit)) {
            return korvix::fail(Error{missing_field(shape.fields[i]), node.end});
        }
    }
    return {};
}

}  // namespace detail

}  // namespace korvix::json
