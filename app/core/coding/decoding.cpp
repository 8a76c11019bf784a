/*
 * Reads typed values out of a parsed JSON tree and reports failures with a path, a message and a
 * position. Each reader returns either the value or an error with an empty path. Callers add their
 * key or index while the error travels outwards, so the path grows from the inside to the outside.
 */
#include "app/core/coding/decoding.h"

#include <cmath>
#include <limits>

#include "base/json/decode.h"
#include "base/json/messages.h"
#include "base/json/reader.h"

namespace korvix_app::coding {

std::string DecodeError::text() const {
    std::string out;
    if (!path.empty()) out.append(path).append(": ");
    out.append(message);
    if (position.known()) {
        out.append(" at line ")
            .append(std::to_string(position.line))
            .append(" column ")
            .append(std::to_string(position.column));
    }
    return out;
}

// Puts the key in front of the path so far. For a bad field b in the third item of a, the path
// grows from "b" to "[2].b" and then "a[2].b"; no dot goes before a bracket.
DecodeError atKey(DecodeError error, std::string_view key) {
    std::string path(key);
    if (!error.path.empty()) {
        if (error.path.front() != '[') path += '.';
        path += error.path;
    }
    error.path = std::move(path);
    return error;
}

DecodeError atIndex(DecodeError error, std::size_t index) {
    std::string path = "[" + std::to_string(index) + "]";
    if (!error.path.empty()) {
        if (error.path.front() != '[') path += '.';
        path += error.path;
    }
    error.path = std::move(path);
    return error;
}

DecodeError typeError(const json::Node& node, std::string_view expected) {
    return {{}, json::invalid_type(json::describe(node), expected), node.position};
}

DecodeError valueError(const json::Node& node, std::string_view expected) {
    return {{}, json::invalid_value(json::describe(node), expected), node.position};
}

// A missing field has no position of its own, so the enclosing object's is used.
DecodeError missingField(const json::Node& object, std::string_view key) {
    return {{}, json::missing_field(key), object.position};
}

Decoded<json::Node> parseDocument(std::string_view bytes) {
    auto document = json::parse_document(bytes);
    if (!document) {
        const json::Error& e = document.error();
        return korvix::fail(DecodeError{{}, e.message, e.position});
    }
    return std::move(*document);
}

DecodeStatus expectObject(const json::Node& node) {
    if (!node.is_object()) return korvix::fail(typeError(node, "an object"));
    return {};
}

// An explicit null counts as absent, so callers cannot tell the two apart. The pointer refers into
// the given tree and is valid only as long as that tree.
const json::Node* member(const json::Node& object, std::string_view key) {
    const json::Node* value = object.find(key);
    return value && !value->is_null() ? value : nullptr;
}

Decoded<std::string> readString(const json::Node& node) {
    if (!node.is_string()) return korvix::fail(typeError(node, "a string"));
    return node.text;
}

Decoded<bool> readBool(const json::Node& node) {
    if (node.kind != json::Node::Kind::Bool) return korvix::fail(typeError(node, "a boolean"));
    return node.boolean;
}

// Integers beyond 2^53 may be rounded, since a double cannot hold them all; readInteger keeps them
// exact.
Decoded<double> readNumber(const json::Node& node) {
    switch (node.kind) {
        case json::Node::Kind::Unsigned: return static_cast<double>(node.unsigned_number);
        case json::Node::Kind::Signed: return static_cast<double>(node.signed_number);
        case json::Node::Kind::Float: return node.float_number;
        default: return korvix::fail(typeError(node, "a number"));
    }
}

Decoded<std::int64_t> readInteger(const json::Node& node) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    switch (node.kind) {
        case json::Node::Kind::Unsigned:
            // Compared as unsigned before the cast, since a larger value would turn negative.
            if (node.unsigned_number > static_cast<std::uint64_t>(kMax)) {
                return korvix::fail(valueError(node, "a 64-bit integer"));
            }
            return static_cast<std::int64_t>(node.unsigned_number);
        case json::Node::Kind::Signed: return node.signed_number;
        case json::Node::Kind::Float: {
            const double d = node.float_number;
            // A whole number written as a float passes, so 3.0 reads as 3 while 3.5 is a type
            // error. NaN also fails here because it never equals itself; infinity gets through and
            // is stopped by the range check.
            if (std::trunc(d) != d) return korvix::fail(typeError(node, "an integer"));
            // 2^63 itself is out of range; every double below it converts exactly.
            if (d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
                return korvix::fail(valueError(node, "a 64-bit integer"));
            }
            return static_cast<std::int64_t>(d);
        }
        default: return korvix::fail(typeError(node, "an integer"));
    }
}

Decoded<std::uint32_t> readUInt32(const json::Node& node) {
    auto n = readInteger(node);
    if (!n) return korvix::fail(std::move(n).error());
    // Goes through the 64-bit value first, so -1 and 4294967296 are refused instead of wrapping to
    // 4294967295 and 0.
    if (*n < 0 || *n > 0xFFFF'FFFF) return korvix::fail(valueError(node, "an unsigned 32-bit integer"));
    return static_cast<std::uint32_t>(*n);
}

}  // namespace korvix_app::coding

namespace korvix_app::coding {

// A node that is no string gives a type error, while a string that is no UUID gives a value error.
Decoded<ids::Uuid> readUuid(const json::Node& node) {
    auto text = readString(node);
    if (!text) return korvix::fail(std::move(text).error());
    if (auto id = ids::Uuid::parse(*text)) return *id;
    return korvix::fail(valueError(node, "a UUID"));
}

}  // namespace korvix_app::coding
