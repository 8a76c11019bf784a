#pragma once
// The fixed grid and columns layouts and the layout focus in the model:
// apply_fixed_layouts turns every strip's fixed state into window frames after
// each relevant change (post-update, exclusive); the layout-focus commands
// edit that state from key bindings and socket actions.

#include <functional>
#include <optional>

#include "base/result.h"
#include "ecs/entity.h"
#include "ecs/messages.h"
#include "ecs/world.h"
#include "engine/platform/event.h"

namespace korvix_engine::arrange {

using ecs::Entity;

// Records the configuration and every strip in the undo history; the engine
// service passes its own. An empty one takes no snapshot.
using UndoSnapshot = std::function<void(ecs::World&)>;

// Post-update, exclusive: the fixed-layout pass over every strip.
void apply_fixed_layouts(ecs::World& world);

// The target window's layout focus on or off (the window a socket action
// named, else the focused one). Fails with "Window management is paused", "No
// focused window", "Focused window is not managed" or "Workspace disappeared".
korvix::Status toggle_layout_focus(ecs::World& world, const UndoSnapshot& snapshot = {});

// Ends the layout focus of the strip holding the window (without one, or when
// no strip holds it, of the active workspace's strip). A strip without a
// layout focus is left untouched.
void clear_layout_focus(ecs::World& world, std::optional<ecs::Entity> window);

// Pre-update, exclusive: the FullWidth, ToggleFocus and ExitFocus key commands.
// Reads the Event queue with a cursor of its own, so each event counts once.
struct HandleFixedLayoutCommands {
    void operator()(ecs::World& world);
    // Only an event it has not looked at can be one of its commands.
    bool has_work(ecs::World& world) const {
        const auto* queue = world.resource<ecs::Messages<platform::Event>>();
        return queue != nullptr && queue->end_id() > cursor;
    }
    ecs::MessageId cursor = 0;
};

}  // namespace korvix_engine::arrange
