#pragma once
// The fixed choices of the Layout pane's pickers and the texts they show:
// new window widths, centring, the drag modifier, the gesture-finger hint,
// and the border colour as the colour well reads and writes it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/settings/app_configuration.h"
#include "app/core/settings/hex_color.h"
#include "app/core/setup_check/mac_setup_snapshot.h"

namespace korvix_app::layout_pane {

template <class Value>
struct Choice {
    std::string_view title;  // English
    Value value;
};

struct LayoutChoices {
    // Stored exactly as listed (0.667, not two thirds); 0 opens windows as their application does.
    static const std::array<Choice<double>, 3>& newWindowWidths();
    static const std::array<Choice<settings::CenterMode>, 3>& centerModes();
    static const std::array<Choice<std::int64_t>, 2>& gestureFingers();
    // "Off", or the keys' symbols, two spaces and their localised names joined by " + ".
    static std::string dragModifierTitle(settings::DragModifier modifier);
    // Localised; none before the trackpad was read and when both counts are free.
    static std::optional<std::string> gestureHint(
        const std::optional<setup_check::TrackpadFingers::Availability>& availability);
};

struct BorderColor {
    // The well's colour: the stored text's, else the default's look (0.61, 0.84, 0.71).
    static settings::HexColor::Components read(std::string_view stored);
    // "Use default color" shows while the text is not exactly the default (letter case counts).
    static bool offersDefault(std::string_view stored);
    // "#RRGGBB" in upper case.
    static std::string written(const settings::HexColor::Components& components);
};

}  // namespace korvix_app::layout_pane
