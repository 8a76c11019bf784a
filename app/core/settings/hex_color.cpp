/*
 * Converts a colour between "#RRGGBB" text and three fractions, without keeping state. Reading
 * refuses text of the wrong form, while writing accepts whatever numbers it gets and forces them
 * into range, so text that was read comes back the same, in upper case.
 */
#include "app/core/settings/hex_color.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace korvix_app::settings {

std::optional<HexColor::Components> HexColor::components(std::string_view text) {
    if (text.size() != 7 || text.front() != '#') return std::nullopt;
    const std::string_view digits = text.substr(1);
    // Six hexadecimal digits and nothing else: a sign would pass here and then
    // fail the configuration's own check.
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    // "#FF8000" gives red 255/255 = 1, green 128/255, about 0.502, and blue 0.
    return Components{((value >> 16) & 255) / 255.0, ((value >> 8) & 255) / 255.0, (value & 255) / 255.0};
}

std::string HexColor::string(double red, double green, double blue) {
    const auto channel = [](double component) {
        // Tested before the cast, because clamping leaves a NaN as it is and converting that to
        // int is undefined.
        if (!std::isfinite(component)) return 0;
        return static_cast<int>(std::clamp(std::round(component * 255), 0.0, 255.0));
    };
    // Seven characters and the terminating zero; the clamp keeps each channel to two digits, so
    // the text fits.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", channel(red), channel(green), channel(blue));
    return text;
}

}  // namespace korvix_app::settings
