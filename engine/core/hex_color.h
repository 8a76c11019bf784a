#pragma once
// Colour options such as "#9CD7B5" → red, green and blue from 0.0 to 1.0.

#include <string_view>

namespace korvix_engine::config {

struct Color {
    double red = 1.0;
    double green = 1.0;
    double blue = 1.0;
    friend bool operator==(const Color&, const Color&) = default;
};

// Never fails: six hex bytes after an optional "#" give the three components (each
// pair in either case, "+f" allowed); any other length is white, and a pair that
// does not read leaves its component at 1.0.
Color parse_hex_color(std::string_view text);

}  // namespace korvix_engine::config
