/*
 * Reads typed values straight from the lexer as the caller asks for them, without building nodes.
 * After opening a container, the caller asks for the next item or key and reads or skips exactly
 * one value each time, until the answer is no; failed() then tells a closing bracket from a fault.
 * The first fault stays in the lexer and makes later reads return at once. Depth and a first-item
 * flag are the state kept between calls.
 */
#include "base/json/pull_reader.h"

#include <utility>

namespace korvix::json {

namespace {

constexpr auto starts_number = [](char c) { return c == '-' || (c >= '0' && c <= '9'); };

constexpr auto starts_value = [](char c) {
    return c == '{' || c == '[' || c == '"' || c == 't' || c == 'f' || c == 'n' || starts_number(c);
};

}  // namespace

// Gives 0 both after a fault and at the end of the text, and records nothing itself.
char PullReader::peek() {
    if (failed()) return 0;
    lexer_.skip_white_space();
    return lexer_.done() ? 0 : lexer_.peek();
}

// On success the lexer stands on the accepted character, not past it. A value of another type gets
// the caller's message; a character that starts no value, such as '}', gets "expected value".
template <class Accepts>
bool PullReader::value_here(Accepts accepts, const char* expected) {
    if (failed()) return false;
    lexer_.skip_white_space();
    if (lexer_.done()) return lexer_.fail_eof("EOF while parsing a value");
    const char c = lexer_.peek();
    if (accepts(c)) return true;
    return lexer_.fail_here(starts_value(c) ? expected : "expected value");
}

// False without a fault means another value is there and can still be read; a misspelt word such
// as "nul" also returns false, but with a fault.
bool PullReader::null() {
    if (peek() != 'n') return false;
    return lexer_.read_word("null");
}

bool PullReader::boolean(bool& out) {
    if (!value_here([](char c) { return c == 't' || c == 'f'; }, "expected a boolean")) return false;
    out = lexer_.peek() == 't';
    return lexer_.read_word(out ? "true" : "false");
}

bool PullReader::number(Number& out) {
    return value_here(starts_number, "expected a number") && lexer_.read_number(out);
}

bool PullReader::string(std::string& out) {
    if (!value_here([](char c) { return c == '"'; }, "expected a string")) return false;
    // read_string appends, so old content must go first; when the value is not a string, `out`
    // keeps what it had.
    out.clear();
    return lexer_.read_string(out);
}

bool PullReader::open(char bracket, const char* expected) {
    if (!value_here([bracket](char c) { return c == bracket; }, expected)) return false;
    // Opening a container uses up one level of the depth budget, as in the tree reader.
    if (depth_ + 1 >= kMaxDepth) return lexer_.fail_here("recursion limit exceeded");
    lexer_.advance();
    ++depth_;
    // One flag serves all levels: next_in clears it before an item is read, so when an inner
    // container closes, the outer one is already past its first item.
    first_ = true;
    return true;
}

bool PullReader::begin_array() { return open('[', "expected an array"); }

bool PullReader::begin_object() { return open('{', "expected an object"); }

// True leaves the lexer at the item's first character. "[,1]" gets through here as a first item
// and is refused by the read that follows; "[1,]" is refused at the closing bracket.
bool PullReader::next_in(char close, const char* eof_message, const char* separator_message) {
    if (failed()) return false;
    lexer_.skip_white_space();
    if (lexer_.done()) return lexer_.fail_eof(eof_message);
    const bool first = std::exchange(first_, false);
    if (lexer_.peek() == close) {
        lexer_.advance();
        --depth_;
        return false;
    }
    if (first) return true;
    if (lexer_.peek() != ',') return lexer_.fail_here(separator_message);
    lexer_.advance();
    lexer_.skip_white_space();
    if (lexer_.done()) return lexer_.fail_eof(eof_message);
    if (lexer_.peek() == close) return lexer_.fail_here("trailing comma");
    return true;
}

bool PullReader::next_item() { return next_in(']', "EOF while parsing a list", "expected `,` or `]`"); }

// The key points into the text or into key_, which a later call, also one for a nested object, can
// overwrite. Copy it if it must outlast reading the value.
std::optional<std::string_view> PullReader::next_key() {
    constexpr const char* eof_message = "EOF while parsing an object";
    if (!next_in('}', eof_message, "expected `,` or `}`")) return std::nullopt;
    if (lexer_.peek() != '"') {
        lexer_.fail_here("key must be a string");
        return std::nullopt;
    }
    std::string_view key;
    if (!lexer_.read_string_view(key, key_)) return std::nullopt;
    lexer_.skip_white_space();
    if (lexer_.done()) {
        lexer_.fail_eof(eof_message);
        return std::nullopt;
    }
    if (lexer_.peek() != ':') {
        lexer_.fail_here("expected `:`");
        return std::nullopt;
    }
    lexer_.advance();
    return key;
}

// Nests no deeper than the depth budget lets open() go.
bool PullReader::skip() {
    if (!value_here(starts_value, "expected value")) return false;
    switch (lexer_.peek()) {
        case '{':
            if (!begin_object()) return false;
            // Tests whether there is a key, not whether it is empty, so {"":1} is walked as well.
            while (next_key())
                if (!skip()) return false;
            // The loop ends on a closing bracket and on a fault alike.
            return !failed();
        case '[':
            if (!begin_array()) return false;
            while (next_item())
                if (!skip()) return false;
            return !failed();
        case '"': return lexer_.skip_string();
        case 't': return lexer_.read_word("true");
        case 'f': return lexer_.read_word("false");
        case 'n': return lexer_.read_word("null");
        default: {
            // The number is still converted, so 1e400 is refused even when skipped.
            Number ignored;
            return lexer_.read_number(ignored);
        }
    }
}

// The result is the raw text of the value, without the white space around it: from "  [1, 2] ," it
// is "[1, 2]".
std::optional<std::string_view> PullReader::skip_value() {
    if (failed()) return std::nullopt;
    lexer_.skip_white_space();
    const std::size_t begin = lexer_.offset();
    if (!skip()) return std::nullopt;
    return lexer_.text().substr(begin, lexer_.offset() - begin);
}

// Call it after the outermost value; only white space may follow, so "{} x" fails at column 4.
bool PullReader::finish() {
    if (failed()) return false;
    lexer_.skip_white_space();
    if (!lexer_.done()) return lexer_.fail_here("trailing characters");
    return true;
}

}  // namespace korvix::json
