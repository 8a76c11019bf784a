#pragma once
// The tokens of JSON text, one at a time: white space, strings, numbers and
// the words true, false and null. The tree reader (reader.h) and the pull
// reader (pull_reader.h) both read through it, so they take the same text and
// refuse the same faults with the same words at the same places.
// Only the two readers include this header.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/json/node.h"

namespace korvix::json {

// A number as read. Whole numbers keep their sign and all 64 bits; fractions,
// exponents, -0 and whole numbers past 64 bits are floating point.
struct Number {
    enum class Kind : std::uint8_t { Unsigned, Signed, Float };
    Kind kind = Kind::Unsigned;
    std::uint64_t unsigned_number = 0;  // Unsigned
    std::int64_t signed_number = 0;     // Signed
    double float_number = 0.0;          // Float
    double as_double() const;
};

class Lexer {
public:
    explicit Lexer(std::string_view text) : text_(text) {}

    std::string_view text() const { return text_; }
    std::size_t offset() const { return at_; }
    bool done() const { return at_ >= text_.size(); }
    // The character at hand; only when not done().
    char peek() const { return text_[at_]; }
    void advance() { ++at_; }

    // Where the character at hand is.
    Position here() const {
        return {line_, static_cast<std::uint32_t>(at_ - line_start_ + 1)};
    }
    // At the end of the text the place is the last character read.
    Position at_end() const {
        return {line_, static_cast<std::uint32_t>(at_ - line_start_)};
    }

    // Called before every token: kept inline whatever the compiler would choose.
    [[gnu::always_inline]] void skip_white_space() {
        // Compact text has none: one look at the next character.
        if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) > ' ') return;
        skip_white_space_run();
    }

    // Each reads one token from its first character on, or records the fault
    // and returns false.
    // A string's content, decoded and appended to `out`.
    bool read_string(std::string& out);
    // A string with the same checks, its content dropped.
    bool skip_string();
    // A string's content: in place when it holds no escape and no byte above
    // ASCII, else decoded into `scratch`.
    bool read_string_view(std::string_view& out, std::string& scratch);
    // At '-' or a digit.
    bool read_number(Number& out);
    // true, false or null.
    bool read_word(std::string_view word);

    // Record a fault and return false; the first fault recorded is kept.
    bool fail_at(Position where, std::string_view message);
    bool fail_here(std::string_view message) { return fail_at(here(), message); }
    bool fail_eof(std::string_view message) { return fail_at(at_end(), message); }
    bool failed() const { return failed_; }
    const Error& fault() const { return fault_; }

private:
    void skip_white_space_run();
    template <bool Keep>
    bool string_token(std::string* out);
    bool read_escape(std::string* out);
    bool read_hex4(std::uint32_t& value);
    bool parse_float(std::size_t start, Position where, double& out);

    std::string_view text_;
    std::size_t at_ = 0;
    std::uint32_t line_ = 1;
    std::size_t line_start_ = 0;
    bool failed_ = false;
    Error fault_;
};

}  // namespace korvix::json
