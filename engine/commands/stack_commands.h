#pragma once
// Stacking a window into its neighbour column, taking it out of its stack, and
// showing a stack as tabs. Both apply to the socket's window when one is
// named, else to the focused window, and only to managed windows in the
// scrolling layout. What they cannot do becomes a notice for the application
// ("nothing-to-stack", "column-full", "stack-first"), never an error.

#include "engine/commands/command_scene.h"

namespace korvix_engine::commands {

inline constexpr const char* kNothingToStack = "nothing-to-stack";
inline constexpr const char* kColumnFull = "column-full";
inline constexpr const char* kStackFirst = "stack-first";

struct StackCommand {
    static constexpr const char* name = "stack_windows_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct ToggleTabsCommand {
    static constexpr const char* name = "toggle_tabbed_display_handler";
    static constexpr Gate gate = Gate::UnpausedScrolling;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

}  // namespace korvix_engine::commands
