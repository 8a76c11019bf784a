/*
 * Turns drag modifiers into display text and converts a layout policy to and from its JSON object.
 * Decoding checks shape and types, not ranges, so a decoded policy still has to pass the
 * configuration's validation.
 */
#include "app/core/settings/configuration_types.h"

namespace korvix_app::settings {

std::string_view keycaps(DragModifier modifier) {
    switch (modifier) {
        case DragModifier::off: return "";
        case DragModifier::controlCommand: return "\u2303\u2318";
        case DragModifier::optionCommand: return "\u2325\u2318";
        case DragModifier::controlOption: return "\u2303\u2325";
    }
    return "";
}

// The arrays are static because the returned span just points at them and must stay valid after
// the call; off gives an empty span.
std::span<const std::string_view> keyNames(DragModifier modifier) {
    static constexpr std::array<std::string_view, 2> kControlCommand = {"Control", "Command"};
    static constexpr std::array<std::string_view, 2> kOptionCommand = {"Option", "Command"};
    static constexpr std::array<std::string_view, 2> kControlOption = {"Control", "Option"};
    switch (modifier) {
        case DragModifier::off: return {};
        case DragModifier::controlCommand: return kControlCommand;
        case DragModifier::optionCommand: return kOptionCommand;
        case DragModifier::controlOption: return kControlOption;
    }
    return {};
}

// Stops at the first failure, in the order object, mode, slots, and passes that error on
// unchanged. An integer such as 9 for slots decodes here and is refused later by validated().
coding::Decoded<LayoutPolicy> LayoutPolicy::decode(const coding::json::Node& node) {
    if (auto object = coding::expectObject(node); !object) return korvix::fail(std::move(object).error());
    auto mode = coding::readRequiredField(node, "mode", coding::readEnum<LayoutMode>);
    if (!mode) return korvix::fail(std::move(mode).error());
    auto slots = coding::readRequiredField(node, "slots", coding::readInteger);
    if (!slots) return korvix::fail(std::move(slots).error());
    return LayoutPolicy{*mode, *slots};
}

korvix::json::Value LayoutPolicy::encode() const {
    korvix::json::Object object;
    object.set("mode", coding::rawValue(mode));
    object.set("slots", slots);
    return object;
}

}  // namespace korvix_app::settings
