#pragma once
// Bytes as text (RFC 4648 base64, with padding): pictures and other byte
// strings cross the daemon's socket so.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace korvix::sim::wire {

std::string base64_encode(const std::vector<std::uint8_t>& bytes);
korvix::Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace korvix::sim::wire
