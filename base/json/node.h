#pragma once
// A JSON document as read: objects keep their members in document order,
// repeated keys included, and every value remembers where it started. Typed
// readers work on nodes so they can refuse a repeated field and say where a
// fault is; free-form parts are turned into a Value with `to_value`.

#include <cstdint>
#include <string>
#include <vector>

#include "base/json/value.h"

namespace korvix::json {

// 1-based line and column (in bytes); line 0 means "not known" (a node built
// from a Value rather than read from text).
struct Position {
    std::uint32_t line = 0;
    std::uint32_t column = 0;
    bool known() const { return line != 0; }
    friend bool operator==(const Position&, const Position&) = default;
};

// A fault found while reading or decoding, with where it was found.
struct Error {
    std::string message;
    Position position;
    // The message, followed by " at line <l> column <c>" when the place is known.
    std::string text() const;
};

struct NodeMember;

class Node {
public:
    using Kind = Value::Kind;

    Kind kind = Kind::Null;
    Position position;  // first character of the value
    Position end;       // closing bracket of an object or array
    bool boolean = false;
    std::uint64_t unsigned_number = 0;
    std::int64_t signed_number = 0;
    double float_number = 0.0;
    std::string text;                 // a string's content
    std::vector<Node> items;          // an array's elements
    std::vector<NodeMember> members;  // an object's members, in document order

    bool is_null() const { return kind == Kind::Null; }
    bool is_object() const { return kind == Kind::Object; }
    bool is_array() const { return kind == Kind::Array; }
    bool is_string() const { return kind == Kind::String; }
    // The last member with this key, or nullptr.
    const Node* find(std::string_view key) const;
};

struct NodeMember {
    std::string key;
    Position key_position;
    Node value;
};

// The value a node stands for; in an object the later of two equal keys counts.
Value to_value(const Node& node);
Value to_value(Node&& node);
// A node tree for a value, with unknown positions.
Node to_node(const Value& value);

}  // namespace korvix::json
