#pragma once
// Base64 (the standard alphabet, with padding) for bytes kept in JSON files.

#include <optional>
#include <string>
#include <string_view>

namespace korvix_app::coding {

std::string base64Encoded(std::string_view bytes);
// Nothing for text that is not strict Base64.
std::optional<std::string> base64Decoded(std::string_view text);

}  // namespace korvix_app::coding
