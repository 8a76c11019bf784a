#pragma once
// The border colour as the configuration writes it ("#RRGGBB") and as the
// colour control edits it: three components from 0 to 1.

#include <optional>
#include <string>
#include <string_view>

namespace korvix_app::settings {

struct HexColor {
    struct Components {
        double red = 0;
        double green = 0;
        double blue = 0;
        friend bool operator==(const Components&, const Components&) = default;
    };

    // Exactly "#" and six hexadecimal digits (either case); none otherwise.
    static std::optional<Components> components(std::string_view text);
    // "#RRGGBB" in upper case; each component rounded to the nearest of 256
    // steps and held within 0 to 1. A component that is not a finite number counts as 0.
    static std::string string(double red, double green, double blue);
};

}  // namespace korvix_app::settings
