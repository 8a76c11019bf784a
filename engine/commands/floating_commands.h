#pragma once
// The two kinds of windows on a workspace: those tiled in the strip and those
// floating over or under it. Toggling a window between them, moving the focus
// from one kind to the other, raising the floating windows and flipping which
// kind lies in front.

#include <vector>

#include "engine/commands/command_scene.h"

namespace korvix_engine::commands {

struct ManageCommand {
    static constexpr const char* name = "manage_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::Nothing;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct FocusManagedCommand {
    static constexpr const char* name = "focus_managed_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct FocusUnmanagedCommand {
    static constexpr const char* name = "focus_unmanaged_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct RaiseFloatingCommand {
    static constexpr const char* name = "raise_floating_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

struct ToggleFloatingLayerCommand {
    static constexpr const char* name = "toggle_floating_layer_handler";
    static constexpr Gate gate = Gate::Unpaused;
    static constexpr Needs needs = Needs::StripAndDisplay;
    static bool accepts(const types::Command& command);
    void operator()(const types::Command& command, Scene& scene);
};

// The floating windows of the active workspace on the active display: floating,
// listed by the window server on the active strip's Space, and overlapping the
// display below its menu bar or notch (touching edges do not count).
std::vector<Entity> floating_candidates(Scene& scene);

}  // namespace korvix_engine::commands
