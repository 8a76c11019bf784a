/*
 * Supplies the choice lists and texts for the layout pickers and converts the border colour
 * between stored text and components. The choice titles are returned as plain English, whereas the
 * drag modifier title and the gesture hint pass through `L` here.
 */
#include "app/core/layout_pane/layout_choices.h"

#include "app/core/localization/localizer.h"

namespace korvix_app::layout_pane {

using localization::L;
using settings::CenterMode;
using settings::DragModifier;

const std::array<Choice<double>, 3>& LayoutChoices::newWindowWidths() {
    // A function-local static is built once and lives until the program ends, so callers can hold
    // the returned reference.
    static const std::array<Choice<double>, 3> choices{
        {{"Two thirds", 0.667}, {"Half", 0.5}, {"As the app opens it", 0}}};
    return choices;
}

const std::array<Choice<CenterMode>, 3>& LayoutChoices::centerModes() {
    static const std::array<Choice<CenterMode>, 3> choices{
        {{"When it overflows", CenterMode::overflow}, {"Always", CenterMode::always}, {"Never", CenterMode::never}}};
    return choices;
}

const std::array<Choice<std::int64_t>, 2>& LayoutChoices::gestureFingers() {
    static const std::array<Choice<std::int64_t>, 2> choices{{{"Three fingers", 3}, {"Four fingers", 4}}};
    return choices;
}

std::string LayoutChoices::dragModifierTitle(DragModifier modifier) {
    std::string_view symbols;
    switch (modifier) {
        // Off returns at once, since it has neither symbols nor key names to join.
        case DragModifier::off: return L("Off");
        case DragModifier::controlCommand: symbols = "\u2303\u2318"; break;
        case DragModifier::optionCommand: symbols = "\u2325\u2318"; break;
        case DragModifier::controlOption: symbols = "\u2303\u2325"; break;
    }
    std::string title(symbols);
    title += "  ";
    bool firstKey = true;
    // The flag keeps the separator out of the front: controlOption gives its two symbols, two
    // spaces, then "Control + Option" in English.
    for (std::string_view name : settings::keyNames(modifier)) {
        if (!firstKey) title += " + ";
        title += L(name);
        firstKey = false;
    }
    return title;
}

std::optional<std::string> LayoutChoices::gestureHint(
    const std::optional<setup_check::TrackpadFingers::Availability>& availability) {
    // There are two ways to get none: no availability is known yet, or it is known and calls for
    // no hint.
    if (!availability) return std::nullopt;
    auto hint = setup_check::TrackpadFingers::hint(*availability);
    if (!hint) return std::nullopt;
    return L(*hint);
}

settings::HexColor::Components BorderColor::read(std::string_view stored) {
    // Unreadable text falls back to fixed components, so a colour is returned for any stored
    // value.
    if (auto components = settings::HexColor::components(stored)) return *components;
    return {0.61, 0.84, 0.71};
}

bool BorderColor::offersDefault(std::string_view stored) {
    return stored != settings::AppConfiguration::defaultBorderColor;
}

std::string BorderColor::written(const settings::HexColor::Components& c) {
    return settings::HexColor::string(c.red, c.green, c.blue);
}

}  // namespace korvix_app::layout_pane
