#pragma once
// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF. The
// one decoder of the project; the JSON reader and writer, the text escapes and
// the word readers of chords and modifier lists all use it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvix::utf8 {

struct DecodedChar {
    char32_t code_point;
    std::size_t length;  // bytes
};

// The well-formed sequence starting at byte `at`, or none when the bytes there
// start no such sequence (stray continuation byte, overlong form, surrogate,
// beyond U+10FFFF, cut short) or `at` is past the end.
std::optional<DecodedChar> decode(std::string_view text, std::size_t at = 0);

// For a sequence at `at` that is not well-formed: how many bytes one U+FFFD
// stands for (at least 1). That is the longest run that starts a well-formed
// sequence (the lead and the continuation bytes it accepts, a cut-short
// character counting once), or the one byte that starts none.
std::size_t ill_formed_length(std::string_view text, std::size_t at);

void append(std::string& out, char32_t code_point);

bool is_valid(std::string_view text);

// The longest front part of `text` of at most `max_bytes` that does not cut a
// character in two (a stray byte counts as one character).
std::string_view prefix(std::string_view text, std::size_t max_bytes);

// The first `count` characters of `text` (a stray byte counts as one character).
std::string_view first_characters(std::string_view text, std::size_t count);

// UTF-16 code units as UTF-8 text; none when a surrogate stands without its partner.
std::optional<std::string> from_utf16(std::span<const std::uint16_t> units);

// The UTF-16 code units of `text`, up to the first byte that starts no
// well-formed sequence.
std::vector<std::uint16_t> to_utf16(std::string_view text);

// Unicode White_Space (tab to carriage return, space, U+0085, no-break spaces,
// the U+2000 block, line and paragraph separators, ideographic space).
bool is_white_space(char32_t c);

// `text` without white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace korvix::utf8
