/*
 * Turns each setting's enum value into the word the configuration document writes for it, with one
 * overload per enum so callers need not name the type.
 */
#include "engine/core/config_enums.h"

namespace korvix_engine::core {

std::string_view word(LayoutMode mode) {
    switch (mode) {
        case LayoutMode::Strip: return "strip";
        case LayoutMode::Grid: return "grid";
        case LayoutMode::Columns: return "columns";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "strip";
}

std::string_view word(LayoutAxis axis) {
    return axis == LayoutAxis::Vertical ? "vertical" : "horizontal";
}

std::string_view word(CenterMode mode) {
    switch (mode) {
        case CenterMode::Never: return "never";
        case CenterMode::Overflow: return "overflow";
        case CenterMode::Always: return "always";
    }
    return "overflow";
}

std::string_view word(DragModifier modifier) {
    switch (modifier) {
        case DragModifier::Off: return "off";
        case DragModifier::CtrlCmd: return "ctrlCmd";
        case DragModifier::AltCmd: return "altCmd";
        case DragModifier::CtrlAlt: return "ctrlAlt";
    }
    return "ctrlCmd";
}

}  // namespace korvix_engine::core
