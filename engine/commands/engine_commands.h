#pragma once
// Commands that act on the engine itself: quitting, restarting, and a dump of
// every display, workspace strip and window into the log. Quitting and the
// dump work while window management is paused: they are the way out and the
// way to see what the engine holds.

#include <string>
#include <vector>

#include "engine/commands/command_scene.h"

namespace korvix_engine::commands {

struct QuitCommand {
    static constexpr const char* name = "command_quit_handler";
    static constexpr Gate gate = Gate::Always;
    static constexpr Needs needs = Needs::Nothing;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct RestartCommand {
    static constexpr const char* name = "command_restart_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::Nothing;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct PrintStateCommand {
    static constexpr const char* name = "print_internal_state_handler";
    static constexpr Gate gate = Gate::Always;
    static constexpr Needs needs = Needs::Nothing;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

// The dump's records, in order: one per strip of each display, "Remaining:"
// with the windows no printed strip holds, and the thread count when the
// task pool exists.
std::vector<std::string> internal_state_records(ecs::World& world);

// "[Single(e), Stack([a, b]), ...]": each column's kind and its windows.
std::string column_list(const layout::LayoutStrip& strip);

}  // namespace korvix_engine::commands
