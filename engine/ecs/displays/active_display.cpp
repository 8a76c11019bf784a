/*
 * Keeps the active-display marker current and has displays and strips laid out again when a Dock
 * changes. The systems share no variables; they work through markers, change flags and events. A
 * DisplayChanged event leads to a marker being inserted, and that insertion sets off the observer
 * that takes the marker from the other displays. No geometry is computed here: displays get a
 * DisplayGeometryChanged trigger, strips a change flag.
 */
#include "engine/ecs/displays/active_display.h"

#include <string>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::displays {

namespace active_display_detail {

std::string dock_text(const model::DockPosition& dock) {
    switch (dock.edge) {
        case model::DockPosition::Edge::Bottom: return "Bottom(" + std::to_string(dock.size) + ")";
        case model::DockPosition::Edge::Left: return "Left(" + std::to_string(dock.size) + ")";
        case model::DockPosition::Edge::Right: return "Right(" + std::to_string(dock.size) + ")";
        case model::DockPosition::Edge::Hidden: break;
    }
    return "Hidden";
}

}  // namespace active_display_detail

void display_change_handler(ecs::MessageReader<platform::Event> events,
                            ecs::Query<Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>> displays,
                            ecs::Res<model::WindowManager> window_manager, ecs::MessageWriter<platform::Event> written,
                            ecs::Commands commands) {
    // One change a frame: what follows it waits for the next frame.
    bool changed = false;
    while (const platform::Event* event = events.next()) {
        if (event->is<platform::events::DisplayChanged>()) {
            changed = true;
            break;
        }
    }
    if (!changed || !window_manager->api) return;
    spdlog::debug("display_change_handler");
    const auto active = window_manager->api->active_display_id();
    if (!active) {
        spdlog::error("Unable to get active display id!");
        return;
    }
    for (auto [entity, display, marked] : displays) {
        // A display that already has the marker is skipped, so the observer below is set off only
        // when the active display really differs from the marked one.
        if (display.id != *active || marked != nullptr) continue;
        spdlog::debug("Display id {} is active", display.id);
        commands.entity(entity).try_insert(model::ActiveDisplayMarker{});
    }
    // Written even when the loop inserted nothing, for example because the active display already
    // had its marker.
    written.write(platform::events::SpaceChanged{});
}

void cleanup_active_display_marker(ecs::OnAdd<model::ActiveDisplayMarker> added,
                                   ecs::Query<Entity, ecs::With<model::ActiveDisplayMarker>> marked,
                                   ecs::Commands commands) {
    for (Entity other : marked) {
        // The newly marked display carries the marker as well; without this test it would lose it
        // again at once.
        if (other == added.entity()) continue;
        spdlog::debug("Display id {} lost active marker.", other.to_string());
        commands.entity(other).try_remove<model::ActiveDisplayMarker>();
    }
}

void refresh_dock_edge(ecs::MessageReader<platform::Event> events, ecs::Local<layout::DockRereadTimer> timer,
                       ecs::Query<Entity, ecs::With<model::Display>> displays, ecs::Res<ecs::Time> time,
                       ecs::Commands commands) {
    namespace ev = platform::events;
    bool dock_event = false;
    // The loop has no early exit, so the whole batch is read and several Dock events in one frame
    // count as one.
    for (const platform::Event& event : events.read())
        dock_event = dock_event || event.is<ev::DockDidChangePref>() || event.is<ev::DockDidRestart>() ||
                     event.is<ev::MenuBarHiddenChanged>();
    // Called on every run, with or without an event, because the timer needs the frame time to
    // advance. The result is a count: 2 would trigger every display twice.
    for (int due = layout::dock_rereads_due(*timer, dock_event, time->delta()); due > 0; --due) {
        spdlog::debug("Reading the Dock edge again after it changed.");
        for (Entity display : displays) commands.trigger_targets(model::DisplayGeometryChanged{false}, display);
    }
}

void apply_dock_position(ecs::Query<Entity, ecs::Ref<model::DockPosition>, ecs::Changed<model::DockPosition>,
                                    ecs::With<model::Display>>
                             moved,
                         ecs::Query<ecs::Mut<model::LayoutStrip>, ecs::ChildOf> strips,
                         ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused, ecs::Commands commands) {
    bool handled = false;
    for (auto [display, dock] : moved) {
        if (dock.is_added()) continue;  // a display's first measurement is no move
        spdlog::debug("Dock moved to {} on {}.", active_display_detail::dock_text(*dock), display.to_string());
        // The strip's contents stay as they are; the flag alone makes it count as changed.
        for (auto [strip, parent] : strips)
            if (parent.parent == display) strip.set_changed();
        handled = true;
    }
    if (!handled) return;
    std::optional<Entity> only;
    int count = 0;
    for (Entity window : focused) {
        only = window;
        ++count;
    }
    // Only a single focused window can serve as the centre. With none or with two, count is 0 or 2
    // and no reshuffle is queued.
    if (count == 1) model::reshuffle_around(commands, *only);
}

}  // namespace korvix_engine::displays
