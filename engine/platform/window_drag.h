#pragma once
// The window-drag state machine of the input tap: a mouse press with the drag
// modifier held starts dragging the window under the pointer, and the tap keeps
// that button's events from the application until the drag ends.

#include <cstdint>
#include <optional>

#include "engine/platform/event.h"

namespace korvix_engine::platform {

enum class DragState : std::uint8_t { None, Primary, Secondary };
enum class MouseAction : std::uint8_t { Down, Up, Dragged, Moved };

struct MouseInput {
    MouseAction action = MouseAction::Moved;
    DragButton button = DragButton::Primary;  // meaningless for Moved
};

// A Core Graphics mouse event type (1 to 7) as an action and a button; none for
// any other type.
std::optional<MouseInput> mouse_input(std::uint32_t event_type);

struct DragStep {
    DragState next = DragState::None;
    // The window-drag event to send first, with its button.
    std::optional<DragPhase> drag;
    DragButton drag_button = DragButton::Primary;
    // Then the event is sent as an ordinary pointer event and passes on.
    bool ordinary = false;
    // The event does not reach the application.
    bool consumed = false;
};

// One mouse event. `held`: the drag modifier is held (false while paused or
// without a drag modifier).
DragStep step_window_drag(DragState state, MouseInput input, bool held);

}  // namespace korvix_engine::platform
