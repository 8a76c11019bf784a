#pragma once
// Events that systems trigger and observers answer at once (ecs::Trigger<E>).

#include <memory>
#include <optional>
#include <vector>

#include "ecs/entity.h"
#include "engine/manager/window_api.h"
#include "engine/platform/event.h"

namespace korvix_engine::model {

using ecs::Entity;

// Add these windows to the model as window entities. Observers see the event
// as const; the one observer that spawns the windows takes them out.
struct SpawnWindows {
    mutable std::vector<std::unique_ptr<manager::WindowApi>> windows;
    // Empty, or one per window: a window with a state was observed already and
    // its state read after that; one without is observed and read on spawning.
    mutable std::vector<std::optional<manager::WindowSnapshot>> states;
};

// Windows were added; the saved session may now be applied.
struct WindowsSpawned {};
// Triggering it runs one session-restore pass.
using SessionRestoreTrigger = WindowsSpawned;

// Put this event back at the end of the Event queue.
struct RequeueEvent {
    platform::Event event;
};

// The displays' frames, the menu-bar height or the Dock may have changed.
struct DisplayGeometryChanged {
    bool initial = false;  // the first reading, right after the displays were spawned
};

// Focus this window, raising it when asked. Triggered at the window itself.
struct FocusRequest {
    Entity window;
    bool raise = false;
    friend bool operator==(const FocusRequest&, const FocusRequest&) = default;
};

// Raise a window without focusing it; with `neighbours`, first the windows of
// the active strip that show more than a sliver on the active display, so the
// window ends on top of them.
struct RaiseFloatingWindows {
    Entity window;
    bool neighbours = false;
};

}  // namespace korvix_engine::model
