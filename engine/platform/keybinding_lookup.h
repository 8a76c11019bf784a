#pragma once
// Finding the command a key press is bound to.

#include <map>
#include <optional>
#include <span>
#include <string>

#include "engine/core/option_model.h"
#include "engine/types/command.h"

namespace korvix_engine::platform {

// The command of the first binding, in the order given, with the pressed key code
// whose chord the press triggers; none when no binding matches.
std::optional<types::Command> find_keybinding(config::KeyCode code, config::ModifierMask pressed,
                                              std::span<const config::Keybinding> bindings);

// The whole table: actions in name order, each action's chords in their order;
// the first match wins.
std::optional<types::Command> find_bound_command(
    const std::map<std::string, config::BindingChords>& table, config::KeyCode code,
    config::ModifierMask pressed);

}  // namespace korvix_engine::platform
