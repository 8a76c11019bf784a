/*
 * Turns button events into hand drags and settles them once the button is up. A press is resolved
 * to a window entity, which gets a ManualDrag with its starting origin, while a separate marker
 * entity with a Timeout stands for the hold. Release and a lapsed hold both end in
 * settle_dragged_window, queued because it needs the whole World. The handlers share only these
 * components, so a drag lives on between runs.
 */
#include "engine/ecs/pointer/pointer_buttons.h"

#include "base/spdlog.h"
#include "engine/ecs/pointer/drag_settling.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/pointer_geometry.h"

namespace korvix_engine::pointer {

using namespace model;
namespace events = platform::events;

namespace pointer_buttons_detail {

// Skips windows without a handle, so callers may dereference the handle of the entity it returns.
std::optional<Entity> managed_window(const PointerWindows& windows, platform::macos::WindowId id) {
    for (auto [entity, window] : windows)
        if (window.window && window->id() == id) return entity;
    return std::nullopt;
}

// The pressed window and its padded top-left when the press began: as the tap
// saw them, else (the window server could not say then) as they are now.
struct Press {
    Entity window;
    layout::Point origin;
};
std::optional<Press> pressed(const events::MouseDown& down, const WindowManager& window_manager,
                             const PointerWindows& windows) {
    if (down.pressed) {
        // An id the model does not know ends the search here; the hit test below serves only
        // presses for which the tap gave no window.
        const auto found = managed_window(windows, down.pressed->window_id);
        if (!found) return std::nullopt;
        const manager::WindowApi& api = *std::get<1>(*windows.get(*found)).window;
        const layout::Point at = layout::whole_point(down.pressed->origin.x, down.pressed->origin.y);
        // Taking the padding off the tap's origin puts it in the same terms as frame().min below:
        // x 110 with a padding of 10 gives 100.
        return Press{*found, {layout::sub_sat(at.x, api.horizontal_padding()), layout::sub_sat(at.y, api.vertical_padding())}};
    }
    if (!window_manager.api) return std::nullopt;
    const auto found = window_at(*window_manager.api, windows, layout::whole_point(down.point.x, down.point.y));
    if (!found) return std::nullopt;
    return Press{*found, std::get<1>(*windows.get(*found))->frame().min};
}

}  // namespace pointer_buttons_detail

std::optional<Entity> window_at(manager::WindowManagerApi& window_manager, const PointerWindows& windows,
                                layout::Point point) {
    const auto id = window_manager.find_window_at_point({double(point.x), double(point.y)});
    if (!id) return std::nullopt;
    return pointer_buttons_detail::managed_window(windows, *id);
}

void mouse_down_handler(ecs::MessageReader<platform::InputEvent> input,
                        ecs::Res<WindowManager> window_manager, PointerWindows windows,
                        GlidingStrips gliding, ecs::Query<Entity, ecs::With<MouseHeldMarker>> held,
                        ecs::Res<config::Config> config, ecs::Commands commands) {
    for (const platform::InputEvent& event : input.read()) {
        const auto* down = event.event.get_if<events::MouseDown>();
        if (down == nullptr) continue;
        spdlog::trace("mouse down at ({}, {})", down->point.x, down->point.y);
        const auto press = pointer_buttons_detail::pressed(*down, *window_manager, windows);
        if (!press) continue;
        commands.entity(press->window).try_insert(ManualDrag{press->origin});
        // A click stops the active strip's glide.
        for (Entity strip : gliding) commands.entity(strip).try_remove<Scrolling>();
        // Holds from earlier runs go before the new one is spawned, so the next release does not
        // lay out around their windows.
        for (Entity marker : held) commands.entity(marker).try_despawn();
        // At a ratio of 1.0 or more no hold is spawned, and mouse_up_handler then has no window to
        // reshuffle around.
        if (config->window_hidden_ratio() < 1.0) commands.spawn(MouseHeldMarker{press->window}, Timeout(kPressHold));
    }
}

void mouse_up_handler(ecs::MessageReader<platform::InputEvent> input, ecs::Query<Entity, MouseHeldMarker> held,
                      ecs::Commands commands) {
    bool released = false;
    for (const platform::InputEvent& event : input.read()) {
        if (!event.event.is<events::MouseUp>()) continue;
        // Queued ahead of the reshuffle below, so the strip is laid out from the settled position
        // and size.
        commands.queue([](ecs::World& world) { settle_dragged_window(world); });
        released = true;
    }
    if (!released) return;
    for (auto [marker, holds] : held) {
        reshuffle_around(commands, holds.window);
        commands.entity(marker).try_despawn();
    }
}

void hold_while_dragging(ecs::MessageReader<platform::InputEvent> input,
                         ecs::Query<ecs::Mut<model::Timeout>, ecs::With<MouseHeldMarker>> holds) {
    bool dragged = false;
    // There is no early exit, so the loop reads all pending events and old movement cannot restart
    // a hold in a later run.
    for (const platform::InputEvent& event : input.read()) dragged |= event.event.is<events::MouseDragged>();
    if (!dragged) return;
    // The hold only stands in for a release that never came; while the hand
    // still moves the window it has not let go. Each hold keeps its own length.
    for (ecs::Mut<model::Timeout> timeout : holds) {
        // Restarting the timer this way does not mark the Timeout as changed.
        model::Timeout& hold = timeout.bypass_change_detection();
        if (!hold.expired) hold.timer.reset();
    }
}

void release_held_window(ecs::Query<Entity, ecs::With<MouseHeldMarker>> held,
                         ecs::Query<Entity, ecs::With<ManualDrag>> dragged, ecs::Commands commands) {
    // While a hold exists the drag is still in the user's hand, so settling waits until the last
    // marker is gone.
    if (!held.is_empty() || dragged.is_empty()) return;
    commands.queue([](ecs::World& world) { settle_dragged_window(world); });
}

}  // namespace korvix_engine::pointer
