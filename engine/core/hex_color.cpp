/*
 * Reads a six-digit colour text pair by pair, each pair on its own, so one unreadable pair leaves
 * the other two components intact.
 */
#include "engine/core/hex_color.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace korvix_engine::config {
namespace {

std::optional<std::uint8_t> read_hex_pair(std::string_view pair) {
    // from_chars accepts no plus sign, so it is dropped here and "+f" reads as 15.
    if (!pair.empty() && pair.front() == '+') pair.remove_prefix(1);
    std::uint8_t value = 0;
    const auto [end, error] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
    // The end check refuses a pair such as "1g", where parsing stops after the first digit.
    if (error != std::errc{} || end != pair.data() + pair.size()) return std::nullopt;
    return value;
}

double component(std::string_view pair) {
    const auto value = read_hex_pair(pair);
    return value ? *value / 255.0 : 1.0;
}

}  // namespace

Color parse_hex_color(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    // Bytes, not characters: a multi-byte character only spoils the pairs it touches.
    if (text.size() != 6) return Color{};
    return Color{component(text.substr(0, 2)), component(text.substr(2, 2)),
                 component(text.substr(4, 2))};
}

}  // namespace korvix_engine::config
