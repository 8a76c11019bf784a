#include "base/json/reader.h"

#include "base/utf8/utf8.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <deque>
#include <iterator>
#include <limits>

namespace korvix::json {

namespace {

// Thrown only inside this file and caught by parse_document: the descent stops
// at the first fault without threading a result through every level.
struct Stop {
    Error error;
};

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    Node document() {
        skip_white_space();
        Node root;
        read_value(root, kMaxDepth);
        skip_white_space();
        if (at_ < text_.size()) fail_here("trailing characters");
        return root;
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    std::size_t line_start_ = 0;

    Position here() const {
        return {line_, static_cast<std::uint32_t>(at_ - line_start_ + 1)};
    }
    // At the end of the text the place is the last character read.
    Position at_end() const {
        return {line_, static_cast<std::uint32_t>(at_ - line_start_)};
    }
    [[noreturn]] void fail_at(Position where, const char* message) {
        throw Stop{Error{message, where}};
    }
    [[noreturn]] void fail_here(const char* message) { fail_at(here(), message); }
    [[noreturn]] void fail_eof(const char* message) { fail_at(at_end(), message); }

    bool done() const { return at_ >= text_.size(); }
    char peek() const { return text_[at_]; }

    void skip_white_space() {
        while (!done()) {
            char c = peek();
            if (c == '\n') {
                ++at_;
                ++line_;
                line_start_ = at_;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++at_;
            } else {
                break;
            }
        }
    }

    void read_value(Node& node, int remaining_depth) {
        if (done()) fail_eof("EOF while parsing a value");
        node.position = here();
        switch (peek()) {
            case '{': return read_object(node, remaining_depth);
            case '[': return read_array(node, remaining_depth);
            case '"':
                node.kind = Value::Kind::String;
                return read_string(node.text);
            case 't': return read_literal(node, "true", Value::Kind::Bool, true);
            case 'f': return read_literal(node, "false", Value::Kind::Bool, false);
            case 'n': return read_literal(node, "null", Value::Kind::Null, false);
            default:
                if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return read_number(node);
                fail_here("expected value");
        }
    }

    void read_literal(Node& node, std::string_view word, Value::Kind kind, bool boolean) {
        for (char expected : word) {
            if (done()) fail_eof("EOF while parsing a value");
            if (peek() != expected) fail_here("expected ident");
            ++at_;
        }
        node.kind = kind;
        node.boolean = boolean;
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
        ++at_;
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
            ++at_;
            skip_white_space();
        }
        node.end = here();
        ++at_;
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
            member.key_position = here();
            read_string(member.key);
            skip_white_space();
            if (done()) fail_eof(kObject.eof_message);
            if (peek() != ':') fail_here("expected `:`");
            ++at_;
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

    std::uint32_t read_hex4() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            if (done()) fail_eof("EOF while parsing a string");
            char c = peek();
            unsigned digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else fail_here("invalid escape");
            value = value * 16 + digit;
            ++at_;
        }
        return value;
    }

    void read_escape(std::string& out) {
        if (done()) fail_eof("EOF while parsing a string");
        char c = peek();
        ++at_;
        switch (c) {
            case '"': out += '"'; return;
            case '\\': out += '\\'; return;
            case '/': out += '/'; return;
            case 'b': out += '\b'; return;
            case 'f': out += '\f'; return;
            case 'n': out += '\n'; return;
            case 'r': out += '\r'; return;
            case 't': out += '\t'; return;
            case 'u': break;
            default:
                --at_;
                fail_here("invalid escape");
        }
        Position start = here();
        std::uint32_t unit = read_hex4();
        if (unit >= 0xDC00 && unit <= 0xDFFF) fail_at(start, "lone leading surrogate in hex escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (text_.substr(at_, 2) != "\\u") fail_at(start, "unexpected end of hex escape");
            at_ += 2;
            Position low_start = here();
            std::uint32_t low = read_hex4();
            if (low < 0xDC00 || low > 0xDFFF) fail_at(low_start, "lone leading surrogate in hex escape");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        utf8::append(out, static_cast<char32_t>(unit));
    }

    void read_string(std::string& out) {
        ++at_;  // opening quote
        while (true) {
            // Copy the run of plain characters in one go.
            std::size_t run = at_;
            while (run < text_.size()) {
                unsigned char c = static_cast<unsigned char>(text_[run]);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++run;
            }
            out.append(text_.data() + at_, run - at_);
            at_ = run;
            if (done()) fail_eof("EOF while parsing a string");
            unsigned char c = static_cast<unsigned char>(peek());
            if (c == '"') {
                ++at_;
                return;
            }
            if (c == '\\') {
                ++at_;
                read_escape(out);
            } else if (c < 0x20) {
                fail_here("control character (\\u0000-\\u001F) found while parsing a string");
            } else {
                const auto decoded = utf8::decode(text_, at_);
                if (!decoded) fail_here("invalid unicode code point");
                out.append(text_.data() + at_, decoded->length);
                at_ += decoded->length;
            }
        }
    }

    bool digit_at(std::size_t i) const {
        return i < text_.size() && text_[i] >= '0' && text_[i] <= '9';
    }

    void read_number(Node& node) {
        std::size_t start = at_;
        bool negative = peek() == '-';
        if (negative) ++at_;
        if (done()) fail_eof("EOF while parsing a value");
        if (!digit_at(at_)) fail_here("invalid number");
        if (peek() == '0') {
            ++at_;
            if (digit_at(at_)) fail_here("invalid number");
        } else {
            while (digit_at(at_)) ++at_;
        }
        std::size_t integer_end = at_;
        bool is_float = false;
        if (!done() && peek() == '.') {
            is_float = true;
            ++at_;
            if (done()) fail_eof("EOF while parsing a value");
            if (!digit_at(at_)) fail_here("invalid number");
            while (digit_at(at_)) ++at_;
        }
        if (!done() && (peek() == 'e' || peek() == 'E')) {
            is_float = true;
            ++at_;
            if (!done() && (peek() == '+' || peek() == '-')) ++at_;
            if (done()) fail_eof("EOF while parsing a value");
            if (!digit_at(at_)) fail_here("invalid number");
            while (digit_at(at_)) ++at_;
        }
        std::string_view digits = text_.substr(start + (negative ? 1 : 0),
                                               integer_end - start - (negative ? 1 : 0));
        if (!is_float) {
            std::uint64_t magnitude = 0;
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
            if (ec == std::errc()) {
                if (!negative) {
                    node.kind = Value::Kind::Unsigned;
                    node.unsigned_number = magnitude;
                    return;
                }
                constexpr std::uint64_t limit = std::uint64_t{1} << 63;
                if (magnitude != 0 && magnitude <= limit) {
                    node.kind = Value::Kind::Signed;
                    node.signed_number =
                        magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                           : -static_cast<std::int64_t>(magnitude);
                    return;
                }
            }
            // -0 and integers past the 64-bit range are read as floating point.
        }
        node.kind = Value::Kind::Float;
        node.float_number = parse_float(start, node.position);
    }

    double parse_float(std::size_t start, Position where) {
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        double value = 0.0;
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec == std::errc() && end == last) return value;
        if (ec == std::errc::result_out_of_range && underflows(std::string_view(first, last - first))) {
            return *first == '-' ? -0.0 : 0.0;
        }
        fail_at(where, "number out of range");
    }

    // Whether a number text that does not fit a double is too small rather than
    // too large: the power of ten of its first significant digit is negative.
    static bool underflows(std::string_view number) {
        long long power = 0;
        bool found = false;
        long long integer_digits = 0;
        std::size_t i = number[0] == '-' ? 1 : 0;
        for (; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
            if (!found && number[i] != '0') {
                found = true;
                integer_digits = 0;
            }
            if (found) ++integer_digits;
        }
        if (found) power = integer_digits - 1;
        if (i < number.size() && number[i] == '.') {
            long long place = 0;
            for (++i; i < number.size() && number[i] >= '0' && number[i] <= '9'; ++i) {
                --place;
                if (!found && number[i] != '0') {
                    found = true;
                    power = place;
                }
            }
        }
        if (!found) return true;
        if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
            ++i;
            bool negative = false;
            if (number[i] == '+' || number[i] == '-') negative = number[i++] == '-';
            long long exponent = 0;
            for (; i < number.size(); ++i) {
                if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
            }
            power += negative ? -exponent : exponent;
        }
        return power < 0;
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
