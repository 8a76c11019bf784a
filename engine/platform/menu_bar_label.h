#pragma once
// What the status item shows and offers, as plain values: the width presets of
// the menu, and the runs of text of the virtual-workspace indicator. The image is
// drawn from these behind the UI port.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/option_model.h"

namespace korvix_engine::platform {

// Width presets as menu percentages: each positive finite ratio × 100, rounded
// half away from zero, kept when at least 1; ascending, without duplicates.
std::vector<std::int32_t> width_percentages(std::span<const double> ratios);

// Whether the width item of `percentage` shows the check mark.
bool width_item_checked(bool focused_managed, double width_fraction, std::int32_t percentage);

// I, II, … from the numerals L, XL, X, IX, V, IV, I (largest first; nothing above L).
std::string roman_numeral(std::uint32_t value);

struct IndicatorLabel {
    std::string text;
    bool bold = false;
    friend bool operator==(const IndicatorLabel&, const IndicatorLabel&) = default;
};

struct IndicatorStyle {
    config::MenubarIndicatorStyle style = config::MenubarIndicatorStyle::Mono;
    config::MenubarIndicatorFormat format = config::MenubarIndicatorFormat::Default;
    char32_t active_character = U'\u2609';
    char32_t inactive_character = U'\u25CB';
};

// The indicator's style with the defaults of unset fields.
IndicatorStyle indicator_style(const std::optional<config::MenubarIndicatorOptions>& options);

// The labels of the indicator for the sorted workspace indices and the active one.
std::vector<IndicatorLabel> indicator_labels(const IndicatorStyle& style,
                                             std::span<const std::uint32_t> indices,
                                             std::uint32_t active);

// The indicator's font size: the configured size when finite, else 13; 1 to 24.
double indicator_font_size(std::optional<double> configured);

// UTF-8 text of one character.
std::string utf8(char32_t character);

}  // namespace korvix_engine::platform
