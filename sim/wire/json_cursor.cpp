/*
 * Moves one offset forward through borrowed JSON text and hands out values as the caller asks for
 * them. Every read goes through peek, which steps over white space and returns 0 once an error is
 * stored, so a fault makes the later reads fail as well. For containers the caller calls
 * begin_array or begin_object, then alternates next_item or next_key with reading or skipping one
 * value. Those loops end the same way on a closing bracket and on a fault, so failed() must be
 * checked afterwards.
 */
#include "sim/wire/json_cursor.h"

#include <charconv>
#include <cstring>

#include "base/utf8/utf8.h"

namespace korvix::sim::wire {

namespace {

// How deep skip_value follows nested arrays and objects.
constexpr int kMostDepth = 128;

// Accepts a loose set of characters, to find where a number's text ends. Whether they form a
// number is left to from_chars.
bool is_number_char(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

double JsonCursor::Number::as_double() const {
    switch (kind) {
        case Kind::Unsigned: return double(whole);
        case Kind::Signed: return double(negative);
        case Kind::Float: return real;
    }
    return real;
}

std::string JsonCursor::error() const {
    return error_.empty() ? std::string() : error_;
}

// Keeps the first message, since later failures follow from it. It returns false so that callers
// can return its result directly. The offset is where the cursor stands by then: for "1.2.3" the
// whole run has been scanned, so it says 5.
bool JsonCursor::fail(std::string message) {
    if (error_.empty()) error_ = std::move(message) + " at offset " + std::to_string(at_);
    return false;
}

void JsonCursor::skip_white_space() {
    while (at_ < text_.size()) {
        char c = text_[at_];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
        ++at_;
    }
}

char JsonCursor::peek() {
    if (failed()) return 0;
    skip_white_space();
    return at_ < text_.size() ? text_[at_] : 0;
}

bool JsonCursor::expect(char c) {
    if (peek() != c) return fail(std::string("expected '") + c + "'");
    ++at_;
    return true;
}

// Expects peek to have placed the cursor on the first letter, as it skips no white space itself.
bool JsonCursor::literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return fail("expected " + std::string(word));
    at_ += word.size();
    return true;
}

bool JsonCursor::null() {
    if (peek() != 'n') return false;
    return literal("null");
}

// The value is stored before the word is checked, so out counts only when the result is true.
bool JsonCursor::boolean(bool& out) {
    char c = peek();
    if (c == 't') return (out = true, literal("true"));
    if (c == 'f') return (out = false, literal("false"));
    return fail("expected true or false");
}

bool JsonCursor::number(Number& out) {
    char c = peek();
    if (c != '-' && (c < '0' || c > '9')) return fail("expected a number");
    std::size_t begin = at_;
    bool whole = true;
    while (at_ < text_.size() && is_number_char(text_[at_])) {
        char d = text_[at_];
        if (d == '.' || d == 'e' || d == 'E') whole = false;
        ++at_;
    }
    const char* first = text_.data() + begin;
    const char* last = text_.data() + at_;
    // Whole numbers are parsed as integers first, because a double can't hold every 64-bit value
    // exactly.
    if (whole) {
        if (*first == '-') {
            auto [end, ec] = std::from_chars(first, last, out.negative);
            if (ec == std::errc() && end == last) {
                // "-5" becomes Signed with -5, while "-0" becomes Unsigned with whole 0. Signed
                // thus always means below zero.
                out.kind = out.negative < 0 ? Number::Kind::Signed : Number::Kind::Unsigned;
                out.whole = std::uint64_t(out.negative < 0 ? 0 : out.negative);
                return true;
            }
        } else {
            auto [end, ec] = std::from_chars(first, last, out.whole);
            if (ec == std::errc() && end == last) {
                out.kind = Number::Kind::Unsigned;
                return true;
            }
        }
    }
    // A fraction, an exponent, or a whole number too large for 64 bits.
    auto [end, ec] = std::from_chars(first, last, out.real);
    // The parse must use up the whole run: "1+2" stops at the plus sign and fails here. A value
    // out of range for a double, such as 1e999, fails too.
    if (ec != std::errc() || end != last) return fail("a malformed number");
    out.kind = Number::Kind::Float;
    return true;
}

bool JsonCursor::read_string(std::string& out) {
    out.clear();
    if (!expect('"')) return false;
    while (true) {
        std::size_t run = at_;
        while (at_ < text_.size()) {
            // Unsigned, so that UTF-8 bytes from 0x80 up don't compare as negative and pass for
            // control characters.
            unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++at_;
        }
        // Plain text is copied a run at a time. Each run ends at a quote, a backslash, a control
        // character or the end of the text.
        out.append(text_.data() + run, at_ - run);
        if (at_ >= text_.size()) return fail("an unfinished string");
        char c = text_[at_++];
        if (c == '"') return true;
        if (c != '\\') return fail("a raw control character in a string");
        if (at_ >= text_.size()) return fail("an unfinished string");
        char e = text_[at_++];
        switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                // Reads four hex digits and moves the cursor only on success, so a failed try
                // leaves it where it was.
                auto unit = [&](std::uint32_t& code) {
                    if (at_ + 4 > text_.size()) return false;
                    code = 0;
                    for (int i = 0; i < 4; ++i) {
                        int digit = hex_digit(text_[at_ + std::size_t(i)]);
                        if (digit < 0) return false;
                        code = code * 16 + std::uint32_t(digit);
                    }
                    at_ += 4;
                    return true;
                };
                std::uint32_t code = 0;
                if (!unit(code)) return fail("a malformed \\u escape");
                // Characters above 0xFFFF are written as two escapes. D83D then DE00 gives 0x10000
                // + (0x3D << 10) + 0x200 = 0x1F600. If the second isn't a low surrogate, the
                // cursor returns to its backslash and the outer loop reads it as an escape of its
                // own.
                if (code >= 0xD800 && code <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
                    std::size_t mark = at_;
                    at_ += 2;
                    std::uint32_t low = 0;
                    if (unit(low) && low >= 0xDC00 && low <= 0xDFFF)
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    else
                        at_ = mark;
                }
                // A lone surrogate has no UTF-8 form.
                if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
                utf8::append(out, static_cast<char32_t>(code));
                break;
            }
            default: return fail("an unknown escape in a string");
        }
    }
}

bool JsonCursor::string(std::string& out) {
    if (peek() != '"') return fail("expected text");
    return read_string(out);
}

bool JsonCursor::begin_array() {
    if (!expect('[')) return false;
    first_ = true;
    return true;
}

bool JsonCursor::next_item() {
    char c = peek();
    if (c == ']') {
        ++at_;
        // One flag serves all nesting levels. A container that closes was itself an item of the
        // one around it, so in "[[1],2]" the outer array must now see a comma.
        first_ = false;
        return false;
    }
    if (!first_ && !expect(',')) return false;
    first_ = false;
    return !failed();
}

bool JsonCursor::begin_object() {
    if (!expect('{')) return false;
    first_ = true;
    return true;
}

// An empty result means either the closing brace or a fault.
std::optional<std::string_view> JsonCursor::next_key() {
    char c = peek();
    if (c == '}') {
        ++at_;
        first_ = false;
        return std::nullopt;
    }
    if (!first_ && !expect(',')) return std::nullopt;
    first_ = false;
    if (peek() != '"') {
        fail("expected a key");
        return std::nullopt;
    }
    // A key without escapes is read in place.
    std::size_t begin = at_ + 1;
    std::size_t end = begin;
    while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' &&
           static_cast<unsigned char>(text_[end]) >= 0x20)
        ++end;
    // The view points into the text, or into key_ when the key has escapes. Skipping a nested
    // object may overwrite key_, so use or copy the key first.
    std::string_view key;
    if (end < text_.size() && text_[end] == '"') {
        key = text_.substr(begin, end - begin);
        at_ = end + 1;
    } else {
        // The scan above left at_ on the opening quote, so read_string starts afresh and also
        // reports an unfinished key or a control character.
        if (!read_string(key_)) return std::nullopt;
        key = key_;
    }
    if (!expect(':')) return std::nullopt;
    return key;
}

std::optional<std::string_view> JsonCursor::skip_value() {
    std::string scratch;
    // The lambda takes itself as an argument in order to recurse. The outermost value has depth 0,
    // and the limit keeps hostile or broken input from exhausting the stack.
    auto skip = [&](auto& self, int depth) -> bool {
        if (depth > kMostDepth) return fail("nested too deeply");
        switch (peek()) {
            case '{':
                begin_object();
                while (next_key())
                    if (!self(self, depth + 1)) return false;
                return !failed();
            case '[':
                begin_array();
                while (next_item())
                    if (!self(self, depth + 1)) return false;
                return !failed();
            case '"': return read_string(scratch);
            case 'n': return literal("null");
            case 't': return literal("true");
            case 'f': return literal("false");
            default: {
                Number ignored;
                return number(ignored);
            }
        }
    };
    // Steps over leading white space first, so that " [1, 2]" yields "[1, 2]".
    peek();
    std::size_t begin = at_;
    if (!skip(skip, 0)) return std::nullopt;
    return text_.substr(begin, at_ - begin);
}

// Meant for after the outermost value, to notice trailing text. It gives false for "{} x" but
// stores no error.
bool JsonCursor::at_end() {
    if (failed()) return false;
    skip_white_space();
    return at_ == text_.size();
}

}  // namespace korvix::sim::wire
