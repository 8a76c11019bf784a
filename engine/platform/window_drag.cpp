/*
 * Translates raw mouse event numbers into an action and a button, then works out what one such
 * input does to a window drag. Nothing is stored here: the caller passes in the current state and
 * must keep `next` from the returned step for the following event. The step also says which drag
 * event to send and whether the application gets the original one.
 */
#include "engine/platform/window_drag.h"

#include "engine/platform/macos/input_tap_port.h"

namespace korvix_engine::platform {

namespace type = macos::event_type;

std::optional<MouseInput> mouse_input(std::uint32_t event_type) {
    switch (event_type) {
        case type::left_mouse_down: return MouseInput{MouseAction::Down, DragButton::Primary};
        case type::left_mouse_up: return MouseInput{MouseAction::Up, DragButton::Primary};
        case type::right_mouse_down: return MouseInput{MouseAction::Down, DragButton::Secondary};
        case type::right_mouse_up: return MouseInput{MouseAction::Up, DragButton::Secondary};
        case type::mouse_moved: return MouseInput{MouseAction::Moved, DragButton::Primary};
        case type::left_mouse_dragged: return MouseInput{MouseAction::Dragged, DragButton::Primary};
        case type::right_mouse_dragged:
            return MouseInput{MouseAction::Dragged, DragButton::Secondary};
        default: return std::nullopt;
    }
}

namespace {

DragState dragging(DragButton button) {
    return button == DragButton::Primary ? DragState::Primary : DragState::Secondary;
}

// Drag events are consumed by default; the two endings that let the event through reset that flag
// themselves.
DragStep drag_event(DragState next, DragPhase phase, DragButton button) {
    DragStep step;
    step.next = next;
    step.drag = phase;
    step.drag_button = button;
    step.consumed = true;
    return step;
}

}  // namespace

// `held` matters just for a press. Letting go of the modifier in mid-drag therefore changes
// nothing until the button is released, pressed again or the pointer moves without a button.
DragStep step_window_drag(DragState state, MouseInput input, bool held) {
    if (state == DragState::None) {
        if (input.action == MouseAction::Down && held)
            return drag_event(dragging(input.button), DragPhase::Begin, input.button);
        DragStep ordinary;
        ordinary.ordinary = true;
        return ordinary;
    }

    const DragButton active = state == DragState::Primary ? DragButton::Primary : DragButton::Secondary;
    // A plain move means that no button is down any more, so the release was missed. This must
    // come before the button check: mouse_input labels a move Primary, and a Secondary drag would
    // otherwise swallow it and never end.
    if (input.action == MouseAction::Moved) {
        DragStep step = drag_event(DragState::None, DragPhase::End, active);
        step.ordinary = true;
        step.consumed = false;
        return step;
    }
    if (input.button != active) {
        DragStep swallowed;
        // The default for `next` is None, which would end the drag.
        swallowed.next = state;
        swallowed.consumed = true;
        return swallowed;
    }
    switch (input.action) {
        case MouseAction::Dragged: return drag_event(state, DragPhase::Move, active);
        case MouseAction::Up: return drag_event(DragState::None, DragPhase::End, active);
        case MouseAction::Down: {
            // A second press without a release restarts the drag if the modifier is still held.
            // Otherwise the old drag ends and the press goes on as an ordinary click.
            if (held) return drag_event(state, DragPhase::Begin, active);
            DragStep step = drag_event(DragState::None, DragPhase::End, active);
            step.ordinary = true;
            step.consumed = false;
            return step;
        }
        case MouseAction::Moved: break;
    }
    return {};
}

}  // namespace korvix_engine::platform
