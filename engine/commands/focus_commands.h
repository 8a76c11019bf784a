#pragma once
// Moving focus through the strip by direction (focus_handler) and carrying the
// focused window's column or stack row in a direction (command_swap_focus). Both
// act on the focused window only; where a strip has no neighbour upward or
// downward, both hand the command to the display above or below.

#include "engine/commands/command_scene.h"

namespace korvix_engine::commands {

struct FocusCommand {
    static constexpr const char* name = "focus_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct SwapCommand {
    static constexpr const char* name = "command_swap_focus";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

// Whether a vertical move with no neighbour goes to the first display that is
// not the active one: North when that display's usable top is higher, South
// when it is lower, never for other directions.
bool hands_over_to_other_display(types::Direction direction, const model::Display& active, const model::Display& other);

// The first display entity that is not the active one.
std::optional<Entity> first_other_display(ecs::World& world, Entity active);

}  // namespace korvix_engine::commands
