/*
 * Turns JSON text into strings, numbers and words by moving one offset forward, keeping the line
 * number and line start beside it so that a fault can be given a place. The caller skips white
 * space and picks the read that suits the character at hand; a successful read leaves the offset
 * just past its token. A read that fails records the fault and returns false, which its callers
 * pass straight up. Kept and dropped strings share one loop, and whole numbers that fit no 64-bit
 * integer fall through to the floating point path.
 */
#include "base/json/lexer.h"

#include <array>
#include <charconv>
#include <limits>

#include "base/utf8/utf8.h"

namespace korvix::json {

namespace {

// Whether a number text that does not fit a double is too small rather than
// too large: the power of ten of its first significant digit is negative.
bool underflows(std::string_view number) {
    // For 123e-400 the first significant digit has power 2 and the sum is -398, too small; for
    // 0.0001e400 it is -4 + 400 = 396, too large.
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
            // Growth stops once the value reaches 1e9, so it stays below 1e10 and a very long
            // exponent cannot overflow.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
        }
        power += negative ? -exponent : exponent;
    }
    return power < 0;
}

// Plain characters in a string: copied as they stand, with nothing to check.
constexpr auto kPlain = [] {
    // Bytes from 0x80 up stay false, which sends them to the UTF-8 check; 0x7F counts as plain.
    std::array<bool, 256> table{};
    for (int c = 0x20; c < 0x80; ++c) table[std::size_t(c)] = c != '"' && c != '\\';
    return table;
}();
// Where char is signed, a byte above 0x7F would be a negative index without the cast.
bool plain(char c) { return kPlain[static_cast<unsigned char>(c)]; }

}  // namespace

double Number::as_double() const {
    switch (kind) {
        // Doubles are exact for whole numbers up to 2^53; past that the result may be rounded, as
        // 9007199254740993 becomes 9007199254740992.
        case Kind::Unsigned: return static_cast<double>(unsigned_number);
        case Kind::Signed: return static_cast<double>(signed_number);
        case Kind::Float: return float_number;
    }
    return float_number;
}

// Stops at the first byte that is not JSON white space, other control characters included, and
// leaves it for the next read to refuse. Only '\n' starts a new line; line_start_ then points just
// past it, so the next byte is column 1.
void Lexer::skip_white_space_run() {
    while (at_ < text_.size()) {
        const char c = text_[at_];
        if (c == '\n') {
            ++at_;
            ++line_;
            line_start_ = at_;
        } else if (c == ' ' || c == '\t' || c == '\r') {
            ++at_;
        } else {
            return;
        }
    }
}

bool Lexer::fail_at(Position where, std::string_view message) {
    if (!failed_) {
        failed_ = true;
        fault_ = Error{std::string(message), where};
    }
    return false;
}

// Compares letter by letter so the fault lands on the first one that differs: "trux" fails at
// column 4, while "tru" is an end of text. What follows the word is not looked at here.
bool Lexer::read_word(std::string_view word) {
    for (char expected : word) {
        if (done()) return fail_eof("EOF while parsing a value");
        if (peek() != expected) return fail_here("expected ident");
        ++at_;
    }
    return true;
}

// Takes exactly four digits, so the value is at most 0xFFFF: "00e9" gives 14 * 16 + 9 = 233. A bad
// digit is not consumed, and the fault points at it.
bool Lexer::read_hex4(std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (done()) return fail_eof("EOF while parsing a string");
        const char c = peek();
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return fail_here("invalid escape");
        value = value * 16 + digit;
        ++at_;
    }
    return true;
}

// After the backslash. `out` is null when the content is not kept.
bool Lexer::read_escape(std::string* out) {
    if (done()) return fail_eof("EOF while parsing a string");
    const char c = peek();
    ++at_;
    // Zero can stand for "not a simple escape" because no one-letter escape yields a NUL; only 'u'
    // gets past the switch with it.
    char simple = 0;
    switch (c) {
        case '"': simple = '"'; break;
        case '\\': simple = '\\'; break;
        case '/': simple = '/'; break;
        case 'b': simple = '\b'; break;
        case 'f': simple = '\f'; break;
        case 'n': simple = '\n'; break;
        case 'r': simple = '\r'; break;
        case 't': simple = '\t'; break;
        case 'u': break;
        default:
            // Steps back so the fault points at the letter after the backslash.
            --at_;
            return fail_here("invalid escape");
    }
    if (simple != 0) {
        if (out) *out += simple;
        return true;
    }
    // The first hex digit: surrogate faults are found after the digits are consumed, but are
    // reported here.
    const Position start = here();
    std::uint32_t unit = 0;
    if (!read_hex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail_at(start, "lone leading surrogate in hex escape");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        // substr clips at the end of the text, so a text that stops after the first half also
        // fails this comparison.
        if (text_.substr(at_, 2) != "\\u") return fail_at(start, "unexpected end of hex escape");
        at_ += 2;
        const Position low_start = here();
        std::uint32_t low = 0;
        if (!read_hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail_at(low_start, "lone leading surrogate in hex escape");
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out) utf8::append(*out, static_cast<char32_t>(unit));
    return true;
}

// Each round takes a run of plain characters, then deals with the one byte that ended it: closing
// quote, escape, control character or the start of a multi-byte character. With Keep false, `out`
// is null and is not touched, yet the same faults are found. On a fault, `out` keeps what was
// appended before it.
template <bool Keep>
bool Lexer::string_token(std::string* out) {
    ++at_;  // opening quote
    while (true) {
        // The run of plain characters in one go.
        std::size_t run = at_;
        while (run < text_.size() && plain(text_[run])) ++run;
        if constexpr (Keep) out->append(text_.data() + at_, run - at_);
        at_ = run;
        if (done()) return fail_eof("EOF while parsing a string");
        const unsigned char c = static_cast<unsigned char>(peek());
        if (c == '"') {
            ++at_;
            return true;
        }
        if (c == '\\') {
            ++at_;
            if (!read_escape(Keep ? out : nullptr)) return false;
        } else if (c < 0x20) {
            return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
        } else {
            const auto decoded = utf8::decode(text_, at_);
            if (!decoded) return fail_here("invalid unicode code point");
            if constexpr (Keep) out->append(text_.data() + at_, decoded->length);
            at_ += decoded->length;
        }
    }
}

bool Lexer::read_string(std::string& out) { return string_token<true>(&out); }

bool Lexer::skip_string() { return string_token<false>(nullptr); }

// Looks ahead without moving at_, so when the run ends at anything but a quote, read_string can
// start again from the opening quote. The view points into the text or into `scratch`, and in the
// second case lasts only until `scratch` changes.
bool Lexer::read_string_view(std::string_view& out, std::string& scratch) {
    std::size_t end = at_ + 1;
    while (end < text_.size() && plain(text_[end])) ++end;
    if (end < text_.size() && text_[end] == '"') {
        out = text_.substr(at_ + 1, end - at_ - 1);
        at_ = end + 1;
        return true;
    }
    scratch.clear();
    if (!read_string(scratch)) return false;
    out = scratch;
    return true;
}

// Checks the JSON grammar by hand first, since from_chars alone would take forms such as 01 or
// "1."; only then is the text converted. Digits and points hold no newline, so `where` stays the
// right place for a range fault.
bool Lexer::read_number(Number& out) {
    const std::size_t start = at_;
    const Position where = here();
    auto digit_at = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
    const bool negative = peek() == '-';
    if (negative) ++at_;
    if (done()) return fail_eof("EOF while parsing a value");
    if (!digit_at(at_)) return fail_here("invalid number");
    if (peek() == '0') {
        ++at_;
        if (digit_at(at_)) return fail_here("invalid number");
    } else {
        while (digit_at(at_)) ++at_;
    }
    const std::size_t integer_end = at_;
    bool is_float = false;
    if (!done() && peek() == '.') {
        is_float = true;
        ++at_;
        if (done()) return fail_eof("EOF while parsing a value");
        if (!digit_at(at_)) return fail_here("invalid number");
        while (digit_at(at_)) ++at_;
    }
    if (!done() && (peek() == 'e' || peek() == 'E')) {
        is_float = true;
        ++at_;
        if (!done() && (peek() == '+' || peek() == '-')) ++at_;
        if (done()) return fail_eof("EOF while parsing a value");
        if (!digit_at(at_)) return fail_here("invalid number");
        while (digit_at(at_)) ++at_;
    }
    if (!is_float) {
        // The sign is left out because from_chars takes no minus for an unsigned type.
        const std::size_t digits_start = start + (negative ? 1 : 0);
        std::uint64_t magnitude = 0;
        auto [end, ec] = std::from_chars(text_.data() + digits_start, text_.data() + integer_end, magnitude);
        if (ec == std::errc()) {
            if (!negative) {
                out.kind = Number::Kind::Unsigned;
                out.unsigned_number = magnitude;
                return true;
            }
            constexpr std::uint64_t limit = std::uint64_t{1} << 63;
            if (magnitude != 0 && magnitude <= limit) {
                out.kind = Number::Kind::Signed;
                // 2^63 has no positive int64_t to negate, so the lowest value is named directly;
                // -9223372036854775809 is past the limit and becomes floating point.
                out.signed_number = magnitude == limit ? std::numeric_limits<std::int64_t>::min()
                                                       : -static_cast<std::int64_t>(magnitude);
                return true;
            }
        }
        // -0 and integers past the 64-bit range are read as floating point.
    }
    out.kind = Number::Kind::Float;
    return parse_float(start, where, out.float_number);
}

// Converts everything from `start` to at_, sign included. A range fault is placed at the number's
// first character, as at_ is already past it.
bool Lexer::parse_float(std::size_t start, Position where, double& out) {
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    auto [end, ec] = std::from_chars(first, last, out);
    if (ec == std::errc() && end == last) return true;
    // from_chars reports too large and too small with the same code and leaves `out` unset. So
    // 1e-400 is read as 0.0 and -1e-400 as -0.0, while 1e400 is refused.
    if (ec == std::errc::result_out_of_range && underflows(std::string_view(first, last - first))) {
        out = *first == '-' ? -0.0 : 0.0;
        return true;
    }
    return fail_at(where, "number out of range");
}

}  // namespace korvix::json
