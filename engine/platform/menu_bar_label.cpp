/*
 * Computes the plain values behind the status item: the menu's width percentages and check marks,
 * and the text, weight and font size of the workspace indicator. For the indicator, unset options
 * are first filled with defaults, then indicator_labels picks which workspaces to show and
 * label_for writes each one in the chosen format. The functions keep no state, so equal input
 * gives equal output.
 */
#include "engine/platform/menu_bar_label.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "base/utf8/utf8.h"

namespace korvix_engine::platform {

using config::MenubarIndicatorFormat;
using config::MenubarIndicatorStyle;

std::vector<std::int32_t> width_percentages(std::span<const double> ratios) {
    std::vector<std::int32_t> percentages;
    for (const double ratio : ratios) {
        if (!std::isfinite(ratio) || ratio <= 0) continue;
        const double rounded = std::round(ratio * 100);
        const std::int32_t percentage =
            rounded >= std::numeric_limits<std::int32_t>::max()
                ? std::numeric_limits<std::int32_t>::max()
                : static_cast<std::int32_t>(rounded);
        // A tiny ratio can round to zero: 0.004 gives 0.4, then 0, and is dropped.
        if (percentage >= 1) percentages.push_back(percentage);
    }
    std::sort(percentages.begin(), percentages.end());
    // std::unique removes neighbouring duplicates only, so the sort must come first. Ratios 0.5,
    // 0.333 and 0.334 end as 33 and 50.
    percentages.erase(std::unique(percentages.begin(), percentages.end()), percentages.end());
    return percentages;
}

// The tolerance absorbs the rounding of the preset: a ratio of 0.3333 is listed as 33, while the
// window measures 33.33.
bool width_item_checked(bool focused_managed, double width_fraction, std::int32_t percentage) {
    return focused_managed && std::fabs(width_fraction * 100 - percentage) < 1;
}

// Subtracts the largest numeral that still fits until nothing is left: 14 gives X, then IV. Zero
// gives an empty string, and 100 gives LL.
std::string roman_numeral(std::uint32_t value) {
    struct Numeral {
        std::uint32_t value;
        const char* text;
    };
    static constexpr std::array<Numeral, 7> numerals = {
        {{50, "L"}, {40, "XL"}, {10, "X"}, {9, "IX"}, {5, "V"}, {4, "IV"}, {1, "I"}}};
    std::string text;
    for (const auto& numeral : numerals) {
        while (value >= numeral.value) {
            text += numeral.text;
            value -= numeral.value;
        }
    }
    return text;
}

std::string utf8(char32_t c) {
    std::string out;
    korvix::utf8::append(out, c);
    return out;
}

IndicatorStyle indicator_style(const std::optional<config::MenubarIndicatorOptions>& options) {
    IndicatorStyle style;
    if (!options) return style;
    style.style = options->style.value_or(style.style);
    style.format = options->format.value_or(style.format);
    style.active_character = options->active_character.value_or(style.active_character);
    style.inactive_character = options->inactive_character.value_or(style.inactive_character);
    return style;
}

namespace {

IndicatorLabel label_for(const IndicatorStyle& style, MenubarIndicatorFormat format,
                         std::uint32_t index, bool highlighted) {
    // Indices count from zero and labels from one. The sum is widened to 64 bits so that the
    // largest index does not wrap to 0.
    const std::string number = std::to_string(std::uint64_t{index} + 1);
    switch (format) {
        case MenubarIndicatorFormat::Default: return {number, highlighted};
        case MenubarIndicatorFormat::Roman: return {roman_numeral(index + 1), highlighted};
        case MenubarIndicatorFormat::Unicode:
            // The choice of character already marks the active workspace, so this format is never
            // bold.
            return {utf8(highlighted ? style.active_character : style.inactive_character), false};
        case MenubarIndicatorFormat::Marked:
            return {highlighted ? number : utf8(style.inactive_character), highlighted};
    }
    return {number, highlighted};
}

}  // namespace

std::vector<IndicatorLabel> indicator_labels(const IndicatorStyle& style,
                                             std::span<const std::uint32_t> indices,
                                             std::uint32_t active) {
    MenubarIndicatorFormat format = style.format;
    const bool symbolic = format == MenubarIndicatorFormat::Unicode || format == MenubarIndicatorFormat::Marked;
    // A lone symbol would not tell which workspace is active, so Mono and Paged fall back to
    // numbers.
    if (symbolic && style.style != MenubarIndicatorStyle::Multi) format = MenubarIndicatorFormat::Default;

    std::vector<IndicatorLabel> labels;
    switch (style.style) {
        case MenubarIndicatorStyle::Mono: labels.push_back(label_for(style, format, active, false)); break;
        case MenubarIndicatorStyle::Multi:
            for (const std::uint32_t index : indices)
                labels.push_back(label_for(style, format, index, index == active));
            break;
        case MenubarIndicatorStyle::Paged: {
            // The last label shows how many workspaces there are, not the highest index: four
            // indices with active index 1 read 2/4.
            const std::uint32_t last = indices.empty() ? 0 : static_cast<std::uint32_t>(indices.size() - 1);
            labels.push_back(label_for(style, format, active, true));
            labels.push_back({"/", false});
            labels.push_back(label_for(style, format, last, false));
            break;
        }
    }
    return labels;
}

double indicator_font_size(std::optional<double> configured) {
    // NaN has to be caught here, since std::clamp would return it unchanged. A configured 40
    // becomes 24.
    const double size = configured && std::isfinite(*configured) ? *configured : 13.0;
    return std::clamp(size, 1.0, 24.0);
}

}  // namespace korvix_engine::platform
