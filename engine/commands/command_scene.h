#pragma once
// What every command handler works with: the window the command applies to,
// the active strip and display, the window server, and the readings of window
// frames and usable areas that several handlers share. A handler changes the
// model through `commands` (entity operations) or by editing the active strip.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ecs/commands.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/geometry.h"
#include "engine/manager/window_manager_api.h"
#include "engine/types/command.h"

namespace korvix_engine::commands {

using model::Entity;

// What a handler needs before it takes a command; without it the command waits.
enum class Needs : std::uint8_t {
    Nothing,
    // Exactly one active strip and exactly one active display.
    StripAndDisplay,
};

// When a handler may act at all; a closed gate drops the commands it receives.
enum class Gate : std::uint8_t {
    Always,
    // Window management is not paused.
    Unpaused,
    // Not paused, and the active strip is a scrolling strip without layout focus.
    UnpausedScrolling,
};

// The reason a gate is closed, or none when it is open.
std::optional<std::string_view> closed_gate(ecs::World& world, Gate gate);

struct Scene {
    ecs::World& world;
    ecs::Commands& commands;
    std::optional<Entity> focused;
    std::optional<Entity> target;   // the window a socket action named this frame
    std::optional<Entity> strip;    // the active strip, when there is exactly one
    std::optional<Entity> display;  // the active display, when there is exactly one
    manager::WindowManagerApi* window_manager = nullptr;

    // The socket's window when one is named, else the focused window.
    std::optional<Entity> target_or_focused() const { return target ? target : focused; }

    // The active strip (Needs::StripAndDisplay guarantees one), to read or to edit.
    const layout::LayoutStrip& active_strip() const;
    layout::LayoutStrip& edit_active_strip();
    const model::Display& active_display() const;

    // The display's frame below the menu bar, less paddings and the Dock.
    layout::Rect usable_area(Entity display_entity) const;
    layout::Rect active_usable_area() const { return usable_area(*display); }

    // The window's frame, a pending move or resize counted as done; none
    // without a Position and Bounds.
    std::optional<layout::Rect> frame_of(Entity window) const;

    // The window interface of a window entity; logs "unable to find window"
    // and gives null when the entity is no window.
    const model::Window* lookup_window(Entity window) const;

    // Leaves a notice for the application (the status document carries it).
    void post_notice(std::string_view code);
    // Puts a command at the end of the Event queue, for another handler.
    void send_command(types::Command command);
};

// The top of a display's area below its menu bar (its own override when set).
std::int32_t usable_top(const model::Display& display);
// The centre of a display below its menu bar, in integer halves.
layout::Point display_centre(const model::Display& display);

// Finds the focused window, the target and the active strip and display; none
// when `needs` asks for what is missing.
struct SceneParts {
    std::optional<Entity> focused;
    std::optional<Entity> target;
    std::optional<Entity> strip;
    std::optional<Entity> display;
    manager::WindowManagerApi* window_manager = nullptr;
};
std::optional<SceneParts> fetch_scene(ecs::World& world, Needs needs);

}  // namespace korvix_engine::commands
