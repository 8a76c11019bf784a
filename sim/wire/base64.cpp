/*
 * Turns bytes into padded base64 text and back, three bytes to four characters at a time. Both
 * directions rest on one alphabet string: encoding indexes it directly, and decoding uses a
 * reverse table built from it at compile time, so the two cannot drift apart. Empty input gives
 * empty output either way, while malformed text yields an error and no partial bytes.
 */
#include "sim/wire/base64.h"

#include <array>

namespace korvix::sim::wire {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte's value in the alphabet, -1 for the others.
constexpr std::array<std::int8_t, 256> values = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (int i = 0; i < 64; ++i) table[std::uint8_t(alphabet[i])] = std::int8_t(i);
    return table;
}();

}  // namespace

std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t chunk = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) chunk |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) chunk |= bytes[i + 2];
        out += alphabet[(chunk >> 18) & 63];
        out += alphabet[(chunk >> 12) & 63];
        out += i + 1 < bytes.size() ? alphabet[(chunk >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[chunk & 63] : '=';
    }
    return out;
}

korvix::Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return korvix::fail("base64 text has a bad length");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char ch = text[i + std::size_t(k)];
            if (ch == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++padding;
            } else if ((v[k] = values[std::uint8_t(ch)]) < 0 || padding) {
                return korvix::fail("base64 text has a bad character");
            }
        }
        const std::uint32_t chunk = std::uint32_t(v[0] << 18 | v[1] << 12 | v[2] << 6 | v[3]);
        // For "TQ==" the values 19, 16, 0, 0 give the chunk 0x4D0000, and two paddings leave just
        // the byte 0x4D.
        out.push_back(std::uint8_t(chunk >> 16));
        if (padding < 2) out.push_back(std::uint8_t(chunk >> 8));
        if (padding < 1) out.push_back(std::uint8_t(chunk));
    }
    return out;
}

}  // namespace korvix::sim::wire
