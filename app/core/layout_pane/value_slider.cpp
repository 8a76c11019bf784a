/*
 * Defines the ranges and texts of three sliders and converts between slider positions, values and
 * display text. The spec factories supply the limits, step and unit that rounded() and valueText()
 * work from, and no state is kept between calls. English texts stay in the spec and are translated
 * only when a text is built.
 */
#include "app/core/layout_pane/value_slider.h"

#include <algorithm>
#include <cmath>

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"

namespace korvix_app::layout_pane {

using localization::L;

SliderSpec SliderSpec::gap() {
    return {"Window gap", 0, 64, 2, SliderUnit::points, std::nullopt,
            "The space between two windows next to each other.", diagrams::InfoDiagram::gap};
}

SliderSpec SliderSpec::edgePadding() {
    return {"Edge padding", 0, 64, 2, SliderUnit::points, "Same as gap",
            "The space between your windows and the edge of the screen. At 0 it is the same as the window gap.",
            diagrams::InfoDiagram::edgePadding};
}

SliderSpec SliderSpec::animation() {
    return {"Animation duration", 0, 600, 20, SliderUnit::milliseconds, std::nullopt, std::nullopt, std::nullopt};
}

double ValueSlider::rounded(double proposed, const SliderSpec& spec) {
    // std::clamp would let NaN through, as every comparison with it is false.
    if (!std::isfinite(proposed)) return spec.minimum;
    // With step 2, a proposed 33 gives 16.5, rounds to 17 and becomes 34.
    const double value = spec.step * std::round(proposed / spec.step);  // std::round: halves away from zero
    return std::clamp(value, spec.minimum, spec.maximum);
}

std::string ValueSlider::valueText(double value, const SliderSpec& spec) {
    if (spec.zeroLabel && value == 0) return L(*spec.zeroLabel);
    // Converting a non-finite double to an integer is undefined, so it shows as 0.
    const auto whole = std::isfinite(value) ? static_cast<std::int64_t>(std::trunc(value)) : 0;
    return localization::formatCount(L(spec.unit == SliderUnit::points ? "%d pt" : "%d ms"), whole);
}

std::array<std::string, 3> ValueSlider::widestTexts() {
    // 64 and 600 repeat the maxima of the specs above and must change with them.
    return {L("Same as gap"), localization::formatCount(L("%d pt"), 64), localization::formatCount(L("%d ms"), 600)};
}

}  // namespace korvix_app::layout_pane
