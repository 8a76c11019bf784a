#include "base/json/reader.h"

#include <algorithm>
#include <deque>
#include <iterator>

#include "base/json/lexer.h"

namespace korvix::json {

namespace {

// Thrown only inside this file and caught by parse_document: the descent stops
// at the first fault without threading a result through every level.
struct Stop {
    Error error;
};

class Parser {
public:
    explicit Parser(std::string_view text) : lexer_(text) {}

    Node document() {
        lexer_.skip_white_space();
        Node root;
        read_value(root, kMaxDepth);
        lexer_.skip_white_space();
        if (!lexer_.done()) fail_here("trailing characters");
        return root;
    }

private:
    Lexer lexer_;

    [[noreturn]] void stop() { throw Stop{lexer_.fault()}; }
    [[noreturn]] void fail_here(const char* message) {
        lexer_.fail_here(message);
        stop();
    }
    [[noreturn]] void fail_eof(const char* message) {
        lexer_.fail_eof(message);
        stop();
    }
    void check(bool read) {
        if (!read) stop();
    }

    bool done() const { return lexer_.done(); }
    char peek() const { return lexer_.peek(); }
    void skip_white_space() { lexer_.skip_white_space(); }

    void read_value(Node& node, int remaining_depth) {
        if (done()) fail_eof("EOF while parsing a value");
        node.position = lexer_.here();
        switch (peek()) {
            case '{': return read_object(node, remaining_depth);
            case '[': return read_array(node, remaining_depth);
            case '"':
                node.kind = Value::Kind::String;
                return check(lexer_.read_string(node.text));
            case 't': return read_word(node, "true", Value::Kind::Bool, true);
            case 'f': return read_word(node, "false", Value::Kind::Bool, false);
            case 'n': return read_word(node, "null", Value::Kind::Null, false);
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return read_number(node);
                fail_here("expected value");
        }
    }

    void read_word(Node& node, std::string_view word, Value::Kind kind, bool boolean) {
        check(lexer_.read_word(word));
        node.kind = kind;
        node.boolean = boolean;
    }

    void read_number(Node& node) {
        Number number;
        check(lexer_.read_number(number));
        switch (number.kind) {
            case Number::Kind::Unsigned:
                node.kind = Value::Kind::Unsigned;
                node.unsigned_number = number.unsigned_number;
                return;
            case Number::Kind::Signed:
                node.kind = Value::Kind::Signed;
                node.signed_number = number.signed_number;
                return;
            case Number::Kind::Float:
                node.kind = Value::Kind::Float;
                node.float_number = number.float_number;
                return;
        }
    }

    // The frame shared by objects and arrays: the depth budget, the brackets,
    // the commas between items and the faults around them. `read_item` reads
    // one member or element starting at its first character.
    struct Container {
        Value::Kind kind;
        char close;
        const char* eof_message;
        const char* separator_message;
    };
    static constexpr Container kObject{Value::Kind::Object, '}', "EOF while parsing an object",
                                       "expected `,` or `}`"};
    static constexpr Container kArray{Value::Kind::Array, ']', "EOF while parsing a list",
                                      "expected `,` or `]`"};

    template <class ReadItem>
    void read_container(Node& node, int remaining_depth, const Container& shape, ReadItem read_item) {
        // Opening a container uses up one level of the depth budget.
        if (remaining_depth - 1 == 0) fail_here("recursion limit exceeded");
        node.kind = shape.kind;
        lexer_.advance();
        skip_white_space();
        bool first = true;
        while (true) {
            if (done()) fail_eof(shape.eof_message);
            if (peek() == shape.close) {
                if (!first) fail_here("trailing comma");
                break;
            }
            read_item(remaining_depth - 1);
            first = false;
            skip_white_space();
            if (done()) fail_eof(shape.eof_message);
            if (peek() == shape.close) break;
            if (peek() != ',') fail_here(shape.separator_message);
            lexer_.advance();
            skip_white_space();
        }
        node.end = lexer_.here();
        lexer_.advance();
    }

    // Items and members are gathered in a buffer per nesting level that keeps its
    // capacity from one container (and one parse) to the next, then moved into
    // a vector of exactly their number: no vector grows by doubling, which at a
    // thousand items means blocks big enough to be mapped and unmapped each time.
    template <class Item>
    static std::vector<Item>& scratch_at(int remaining_depth) {
        thread_local std::deque<std::vector<Item>> levels;
        const auto level = static_cast<std::size_t>(kMaxDepth - remaining_depth);
        while (levels.size() <= level) levels.emplace_back();
        return levels[level];
    }
    template <class Item>
    static void take_from(std::vector<Item>& scratch, std::vector<Item>& into) {
        into.reserve(scratch.size());
        std::move(scratch.begin(), scratch.end(), std::back_inserter(into));
        scratch.clear();
    }

    void read_object(Node& node, int remaining_depth) {
        auto& members = scratch_at<NodeMember>(remaining_depth);
        members.clear();  // a fault thrown last time may have left some
        read_container(node, remaining_depth, kObject, [&](int inner_depth) {
            if (peek() != '"') fail_here("key must be a string");
            NodeMember& member = members.emplace_back();
            member.key_position = lexer_.here();
            check(lexer_.read_string(member.key));
            skip_white_space();
            if (done()) fail_eof(kObject.eof_message);
            if (peek() != ':') fail_here("expected `:`");
            lexer_.advance();
            skip_white_space();
            read_value(member.value, inner_depth);
        });
        take_from(members, node.members);
    }

    void read_array(Node& node, int remaining_depth) {
        auto& items = scratch_at<Node>(remaining_depth);
        items.clear();
        read_container(node, remaining_depth, kArray,
                       [&](int inner_depth) { read_value(items.emplace_back(), inner_depth); });
        take_from(items, node.items);
    }
};

}  // namespace

korvix::Result<Node, Error> parse_document(std::string_view text) {
    try {
        return Parser(text).document();
    } catch (Stop& stop) {
        return korvix::fail(std::move(stop.error));
    }
}

korvix::Result<Value, Error> parse_value(std::string_view text) {
    auto document = parse_document(text);
    if (!document) return korvix::fail(std::move(document).error());
    return to_value(std::move(*document));
}

}  // namespace korvix::json
