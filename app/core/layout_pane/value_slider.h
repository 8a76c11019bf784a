#pragma once
// The Layout pane's numeric rows (window gap, edge padding, animation
// duration): what each slides over, the grid every change is rounded to, and
// the value text beside the slider.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/diagrams/info_diagram.h"

namespace korvix_app::layout_pane {

enum class SliderUnit : std::uint8_t { points, milliseconds };

struct SliderSpec {
    std::string_view title;  // English
    double minimum = 0;
    double maximum = 0;
    double step = 1;
    SliderUnit unit = SliderUnit::points;
    std::optional<std::string_view> zeroLabel;  // English
    std::optional<std::string_view> info;       // English
    std::optional<diagrams::InfoDiagram> diagram;

    static SliderSpec gap();
    static SliderSpec edgePadding();
    static SliderSpec animation();
};

struct ValueSlider {
    // step × (proposed ÷ step rounded, halves away from zero), within the range.
    static double rounded(double proposed, const SliderSpec& spec);
    // The whole number (truncated) as "%d pt" or "%d ms"; the zero label
    // only for a value of exactly 0, so 0.5 from a file reads "0 pt", not as
    // the gap it is not.
    static std::string valueText(double value, const SliderSpec& spec);
    // Localised: the texts the value box is as wide as the widest of, so
    // every slider of the pane lines up.
    static std::array<std::string, 3> widestTexts();
};

}  // namespace korvix_app::layout_pane
