#include "engine/ecs/pointer/pointer_buttons.h"

#include "base/spdlog.h"
#include "engine/ecs/pointer/drag_settling.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/pointer_geometry.h"

namespace korvix_engine::pointer {

using namespace model;
namespace events = platform::events;

std::optional<Entity> window_at(manager::WindowManagerApi& window_manager, const PointerWindows& windows,
                                layout::Point point) {
    const auto id = window_manager.find_window_at_point({double(point.x), double(point.y)});
    if (!id) return std::nullopt;
    for (auto [entity, window] : windows)
        if (window.window && window->id() == *id) return entity;
    return std::nullopt;
}

void mouse_down_handler(ecs::MessageReader<platform::InputEvent> input,
                        std::optional<ecs::Res<WindowManager>> window_manager, PointerWindows windows,
                        GlidingStrips gliding, ecs::Query<Entity, ecs::With<MouseHeldMarker>> held,
                        std::optional<ecs::Res<service::ServiceState>> service, ecs::Res<config::Config> config,
                        ecs::Commands commands) {
    for (const platform::InputEvent& event : input.read()) {
        const auto* down = event.event.get_if<events::MouseDown>();
        if (down == nullptr) continue;
        spdlog::trace("mouse down at ({}, {})", down->point.x, down->point.y);
        if (!window_manager || !(*window_manager)->api) continue;
        const layout::Point point = layout::whole_point(down->point.x, down->point.y);
        const std::optional<Entity> w = window_at(*(*window_manager)->api, windows, point);
        if (!w) continue;
        if (service) commands.entity(*w).try_insert(ManualDrag{std::get<1>(*windows.get(*w))->frame().min});
        // A click stops the active strip's glide.
        for (Entity strip : gliding) commands.entity(strip).try_remove<Scrolling>();
        for (Entity marker : held) commands.entity(marker).try_despawn();
        if (config->window_hidden_ratio() < 1.0) commands.spawn(MouseHeldMarker{*w}, Timeout(kPressHold));
    }
}

void mouse_up_handler(ecs::MessageReader<platform::InputEvent> input, ecs::Query<Entity, MouseHeldMarker> held,
                      ecs::Commands commands) {
    bool released = false;
    for (const platform::InputEvent& event : input.read()) {
        if (!event.event.is<events::MouseUp>()) continue;
        commands.queue([](ecs::World& world) { settle_dragged_window(world); });
        released = true;
    }
    if (!released) return;
    for (auto [marker, holds] : held) {
        reshuffle_around(commands, holds.window);
        commands.entity(marker).try_despawn();
    }
}

void release_held_window(ecs::Query<Entity, ecs::With<MouseHeldMarker>> held,
                         ecs::Query<Entity, ecs::With<ManualDrag>> dragged, ecs::Commands commands) {
    if (!held.is_empty() || dragged.is_empty()) return;
    commands.queue([](ecs::World& world) { settle_dragged_window(world); });
}

}  // namespace korvix_engine::pointer
