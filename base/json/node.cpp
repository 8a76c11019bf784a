/*
 * Converts between nodes, which keep positions and repeated keys, and plain values, which do not
 * carry positions. Both directions walk the tree recursively, one call per nested value, so stack
 * use grows with nesting.
 */
#include "base/json/node.h"

namespace korvix::json {

std::string Error::text() const {
    if (!position.known()) return message;
    return message + " at line " + std::to_string(position.line) + " column " +
           std::to_string(position.column);
}

// Searches from the back, so for {"a":1,"a":2} it finds 2. The pointer leads into `members` and is
// lost when that vector changes.
const Node* Node::find(std::string_view key) const {
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (it->key == key) return &it->value;
    }
    return nullptr;
}

namespace {

// Moves strings out of the node when it is an rvalue.
template <class N>
Value convert(N& node, bool take) {
    switch (node.kind) {
        case Value::Kind::Null: return Value();
        case Value::Kind::Bool: return Value(node.boolean);
        case Value::Kind::Unsigned: return Value(node.unsigned_number);
        case Value::Kind::Signed: return Value(node.signed_number);
        case Value::Kind::Float: return Value(node.float_number);
        // Both branches are compiled for a const node too, where std::move would still copy;
        // `take` is true only for the rvalue overload.
        case Value::Kind::String: return take ? Value(std::move(node.text)) : Value(node.text);
        case Value::Kind::Array: {
            Array array;
            array.reserve(node.items.size());
            for (auto& item : node.items) array.push_back(convert(item, take));
            return Value(std::move(array));
        }
        case Value::Kind::Object: {
            std::vector<Object::Member> members;
            members.reserve(node.members.size());
            for (auto& member : node.members) {
                members.emplace_back(take ? std::move(member.key) : member.key,
                                     convert(member.value, take));
            }
            // Repeated keys are handed over in document order, and from_members settles them.
            return Value(Object::from_members(std::move(members)));
        }
    }
    return Value();
}

}  // namespace

Value to_value(const Node& node) { return convert(node, false); }
// Leaves the node with its shape, but its strings and keys are moved from and should not be read
// again.
Value to_value(Node&& node) { return convert(node, true); }

Node to_node(const Value& value) {
    Node node;
    node.kind = value.kind();
    switch (value.kind()) {
        case Value::Kind::Null: break;
        case Value::Kind::Bool: node.boolean = value.as_bool(); break;
        case Value::Kind::Unsigned: node.unsigned_number = value.as_unsigned(); break;
        case Value::Kind::Signed: node.signed_number = value.as_signed(); break;
        case Value::Kind::Float: node.float_number = value.as_float(); break;
        case Value::Kind::String: node.text = value.as_string(); break;
        case Value::Kind::Array:
            node.items.reserve(value.as_array().size());
            for (const auto& item : value.as_array()) node.items.push_back(to_node(item));
            break;
        case Value::Kind::Object:
            node.members.reserve(value.as_object().size());
            for (const auto& [key, member] : value.as_object()) {
                node.members.push_back(NodeMember{key, {}, to_node(member)});
            }
            break;
    }
    return node;
}

}  // namespace korvix::json
