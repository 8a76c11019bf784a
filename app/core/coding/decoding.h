#pragma once
// Typed reading of the application's JSON documents (settings, profiles,
// profile files) with the rules every value type shares: a missing key and
// null are alike, unknown keys are ignored, and a value of the wrong JSON type
// or an unknown enumeration word fails the whole document with one error that
// says where ("configuration.rules[2].id: invalid type: ...").

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ids/uuid.h"
#include "base/result.h"
#include "base/json/node.h"

namespace korvix_app::coding {

namespace json = korvix::json;

struct DecodeError {
    std::string path;  // "configuration.rules[2].id"; empty for the document itself
    std::string message;
    json::Position position;
    // "<path>: <message> at line <l> column <c>", leaving out what is unknown.
    std::string text() const;
    friend bool operator==(const DecodeError&, const DecodeError&) = default;
};

template <class T>
using Decoded = korvix::Result<T, DecodeError>;
using DecodeStatus = korvix::Result<void, DecodeError>;

// The error as seen from the enclosing object or array.
DecodeError atKey(DecodeError error, std::string_view key);
DecodeError atIndex(DecodeError error, std::size_t index);
DecodeError typeError(const json::Node& node, std::string_view expected);
DecodeError valueError(const json::Node& node, std::string_view expected);
DecodeError missingField(const json::Node& object, std::string_view key);

// One JSON text (the strict reader's syntax errors become DecodeErrors).
Decoded<json::Node> parseDocument(std::string_view bytes);

DecodeStatus expectObject(const json::Node& node);
// The member's value, or null when the key is missing or its value is null.
const json::Node* member(const json::Node& object, std::string_view key);

Decoded<std::string> readString(const json::Node& node);
Decoded<bool> readBool(const json::Node& node);
Decoded<double> readNumber(const json::Node& node);
// JSON integers, and numbers written with a fraction of zero (3.0), within
// the signed 64-bit range; a fractional number is a type error.
Decoded<std::int64_t> readInteger(const json::Node& node);
Decoded<std::uint32_t> readUInt32(const json::Node& node);
// A UUID's text in either letter case.
Decoded<ids::Uuid> readUuid(const json::Node& node);

// Reads `key` into `target` with `read`, unless it is missing or null (then
// `target` keeps its value).
template <class T, class Read>
DecodeStatus readField(const json::Node& object, std::string_view key, T& target, Read&& read) {
    const json::Node* value = member(object, key);
    if (!value) return {};
    auto decoded = read(*value);
    if (!decoded) return korvix::fail(atKey(std::move(decoded).error(), key));
    target = std::move(*decoded);
    return {};
}

// The same for an optional field: missing or null gives "absent".
template <class T, class Read>
DecodeStatus readOptionalField(const json::Node& object, std::string_view key,
                               std::optional<T>& target, Read&& read) {
    target.reset();
    const json::Node* value = member(object, key);
    if (!value) return {};
    auto decoded = read(*value);
    if (!decoded) return korvix::fail(atKey(std::move(decoded).error(), key));
    target.emplace(std::move(*decoded));
    return {};
}

// A field that must be present and not null.
template <class Read>
auto readRequiredField(const json::Node& object, std::string_view key, Read&& read)
    -> decltype(read(object)) {
    const json::Node* value = object.find(key);
    if (!value) return korvix::fail(missingField(object, key));
    auto decoded = read(*value);
    if (!decoded) return korvix::fail(atKey(std::move(decoded).error(), key));
    return decoded;
}

// An array whose every element `read` accepts; the first refusal fails it.
template <class Read>
auto readArray(const json::Node& node, Read&& read)
    -> Decoded<std::vector<std::remove_cvref_t<decltype(*read(node))>>> {
    using T = std::remove_cvref_t<decltype(*read(node))>;
    if (!node.is_array()) return korvix::fail(typeError(node, "an array"));
    std::vector<T> out;
    out.reserve(node.items.size());
    for (std::size_t i = 0; i < node.items.size(); ++i) {
        auto item = read(node.items[i]);
        if (!item) return korvix::fail(atIndex(std::move(item).error(), i));
        out.push_back(std::move(*item));
    }
    return out;
}

// An object read as a map from its keys to values `read` accepts (a repeated
// key: the later one counts).
template <class Read>
auto readMap(const json::Node& node, Read&& read)
    -> Decoded<std::map<std::string, std::remove_cvref_t<decltype(*read(node))>>> {
    using T = std::remove_cvref_t<decltype(*read(node))>;
    if (!node.is_object()) return korvix::fail(typeError(node, "an object"));
    std::map<std::string, T> out;
    for (const json::NodeMember& m : node.members) {
        auto value = read(m.value);
        if (!value) return korvix::fail(atKey(std::move(value).error(), m.key));
        out.insert_or_assign(m.key, std::move(*value));
    }
    return out;
}

}  // namespace korvix_app::coding
