/*
 * Searches linearly for the command of a key press: find_bound_command passes each action's chords
 * to find_keybinding and stops at the first hit.
 */
#include "engine/platform/keybinding_lookup.h"

namespace korvix_engine::platform {

std::optional<types::Command> find_keybinding(config::KeyCode code, config::ModifierMask pressed,
                                              std::span<const config::Keybinding> bindings) {
    for (const auto& binding : bindings) {
        if (binding.code == code && config::modifiers_match(binding.modifiers, pressed))
            return binding.command;
    }
    return std::nullopt;
}

std::optional<types::Command> find_bound_command(
    const std::map<std::string, config::BindingChords>& table, config::KeyCode code,
    config::ModifierMask pressed) {
    // std::map iterates in key order, so if actions "a" and "b" share a chord, "a" wins.
    for (const auto& [action, chords] : table) {
        if (auto command = find_keybinding(code, pressed, chords.chords)) return command;
    }
    return std::nullopt;
}

}  // namespace korvix_engine::platform
