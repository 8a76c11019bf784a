#pragma once
// UTF-8 encoding and strict decoding (no overlong forms, no surrogates, nothing
// past U+10FFFF), shared by the JSON reader and the text helpers built on it.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvix_engine::json {

void append_utf8(std::string& out, char32_t code_point);

// Decodes the sequence starting at `at`: its length in bytes, or 0 when it is
// not well-formed UTF-8 (then `code_point` is unspecified).
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& code_point);

// For a sequence at `at` that is not well-formed: how many bytes one U+FFFD
// stands for (at least 1). That is the longest run that starts a well-formed
// sequence (the lead and the continuation bytes it accepts, a cut-short
// character counting once), or the one byte that starts none.
std::size_t ill_formed_utf8_length(std::string_view text, std::size_t at);

}  // namespace korvix_engine::json
