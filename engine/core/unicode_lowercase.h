#pragma once
// Unicode lower-casing of UTF-8 text without the C locale: the per-character
// lower-case mapping of the Unicode character database (İ becomes "i̇", Σ always
// σ). Bytes that are not valid UTF-8 pass through unchanged.

#include <string>
#include <string_view>

namespace korvix_engine::core {

std::string to_lower_unicode(std::string_view text);

}  // namespace korvix_engine::core
