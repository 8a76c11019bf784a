#pragma once
// Pausing hands every window back to the user: each goes back to the frame it
// had before the engine managed it, dimming and overlays go, the input tap
// lets every event through and the layout systems stand still. Resuming lays
// every strip out again as it was before the pause.
//   handle_toggle_pause (pre-update, first of the service chain): the
//   TogglePause key command, at most one toggle per frame.

#include "ecs/messages.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/platform/event.h"

namespace korvix_engine::service {

// On a tiled window while management is paused: the size the layout had given
// it. The pause hands the window back at the frame it had before the engine;
// resuming gives the layout its own size back.
struct PausedBounds {
    model::Bounds bounds;
    friend bool operator==(const PausedBounds&, const PausedBounds&) = default;
};

// Also what `pause` and `restore` do while already paused: the windows go back again.
void pause_management(ecs::World& world);
void resume_management(ecs::World& world);

struct HandleTogglePause {
    void operator()(ecs::World& world);
    // Only an event it has not looked at can be a toggle.
    bool has_work(ecs::World& world) const {
        const auto* queue = world.resource<ecs::Messages<platform::Event>>();
        return queue != nullptr && queue->end_id() > cursor;
    }
    ecs::MessageId cursor = 0;
};

}  // namespace korvix_engine::service
