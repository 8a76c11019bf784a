#pragma once
// Small UTF-8 helpers for reading user-typed words (chords, modifier lists).

#include <cstddef>
#include <optional>
#include <string_view>

namespace korvix_engine::types {

struct DecodedChar {
    char32_t code_point;
    std::size_t length;  // bytes
};

// The well-formed UTF-8 sequence at the front of `text`, or none when the first
// byte starts no such sequence (stray continuation byte, overlong form, surrogate,
// beyond U+10FFFF, cut short).
std::optional<DecodedChar> decode_utf8_prefix(std::string_view text);

// Unicode White_Space (tab to carriage return, space, U+0085, no-break spaces,
// the U+2000 block, line and paragraph separators, ideographic space).
bool is_white_space(char32_t c);

// `text` without white space at either end.
std::string_view trim_white_space(std::string_view text);

}  // namespace korvix_engine::types
