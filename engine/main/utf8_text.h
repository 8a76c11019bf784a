#pragma once
// Process arguments and replies are bytes; the texts among them must be UTF-8.

#include <string_view>

namespace korvix_engine::main {

bool is_valid_utf8(std::string_view text);

}  // namespace korvix_engine::main
