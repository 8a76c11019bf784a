/*
 * Lets the user move or resize a window by dragging it with the pointer. ModifierDragSystem turns
 * queued WindowDrag events into begin, move and end calls. Beginning records a ModifierDrag on the
 * window with its starting frame, pointer position, mode and strip; each move works from that
 * record and not from the previous move, so moves can be skipped without drift. Ending removes the
 * record and then leaves a floating window where it is, asks for a reshuffle after a resize, or
 * settles a carried window among the strip's columns.
 */
#include "engine/ecs/pointer/modifier_drag.h"

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/pointer/drag_settling.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/layout/pointer_geometry.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::pointer {

using namespace model;
namespace events = platform::events;

namespace modifier_drag_detail {

std::int32_t along(bool vertical, layout::Point p) { return vertical ? p.y : p.x; }

// The marker is an entity of its own with a time limit of kDragHold, which drag_window_to starts
// afresh.
Entity spawn_held_marker(ecs::World& world, Entity window) {
    return world.spawn(MouseHeldMarker{window}, Timeout(kDragHold));
}

// The usable extent of the strip's display along the axis; 0 without a display.
std::int32_t usable_extent(ecs::World& world, Entity strip, bool vertical) {
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(strip);
    const Display* display = parent ? world.get<Display>(parent->parent) : nullptr;
    if (display == nullptr) return 0;
    const layout::Rect usable = arrange::display_usable_area(world, parent->parent, *display);
    return vertical ? layout::height_of(usable) : layout::width_of(usable);
}

struct Grab {
    Entity window;
    layout::Rect frame;
};

std::optional<Grab> grabbed_window(ecs::World& world, layout::Point point) {
    const WindowManager* window_manager = world.resource<WindowManager>();
    if (window_manager == nullptr || !window_manager->api) return std::nullopt;
    const auto id = window_manager->api->find_window_at_point({double(point.x), double(point.y)});
    if (!id) return std::nullopt;
    for (auto [entity, window] : ecs::Query<Entity, Window, ecs::Without<DisabledWindow>>(world))
        if (window.window && window->id() == *id) return Grab{entity, window->frame()};
    return std::nullopt;
}

}  // namespace modifier_drag_detail

// The ModifierDrag component is what says that a drag is under way; without one, moves and
// releases do nothing.
std::optional<Entity> dragged_window(ecs::World& world) {
    return ecs::Query<Entity, ecs::With<ModifierDrag>>(world).first();
}

std::optional<std::size_t> strip_column_index(ecs::World& world, std::optional<Entity> strip, Entity window) {
    if (!strip) return std::nullopt;
    const LayoutStrip* layout_strip = world.get<LayoutStrip>(*strip);
    if (layout_strip == nullptr) return std::nullopt;
    auto index = layout_strip->index_of(window);
    return index ? std::optional(*index) : std::nullopt;
}

void begin_window_drag(ecs::World& world, platform::DragButton button, layout::Point point) {
    using namespace modifier_drag_detail;
    // A Begin that arrives with no End before it finishes the old drag as if it had been released,
    // so two windows are not dragged at once.
    if (dragged_window(world)) end_window_drag(world);
    const std::optional<Grab> grab = grabbed_window(world, point);
    if (!grab) return;
    const Entity w = grab->window;

    std::optional<Entity> strip;
    for (auto [entity, layout_strip] : ecs::Query<Entity, LayoutStrip>(world)) {
        if (layout_strip.contains(w)) {
            strip = entity;
            break;
        }
    }
    const Unmanaged* unmanaged = world.get<Unmanaged>(w);
    ModifierDrag drag;
    drag.pointer_start = point;
    drag.window_start = grab->frame.min;
    drag.window_end = grab->frame.max;
    if (unmanaged && unmanaged->reason != Unmanaged::Floating) return;
    // Two kinds of window can be dragged: a managed one in a strip and a floating one in no strip.
    // The managed one also records its column and strip, because a resize acts on those too.
    if (strip && !unmanaged) {
        const LayoutStrip& layout_strip = *world.get<LayoutStrip>(*strip);
        if (layout_strip.is_fullscreen()) return;
        drag.vertical = layout_strip.axis == core::LayoutAxis::Vertical;
        if (auto index = layout_strip.index_of(w)) drag.column_windows = layout_strip.columns()[*index].windows();
        if (drag.column_windows.empty()) drag.column_windows = {w};
        drag.max_extent = usable_extent(world, *strip, drag.vertical);
        drag.strip = strip;
        if (const Position* origin = world.get<Position>(*strip)) drag.strip_origin = {origin->x, origin->y};
        drag.managed = true;
    } else if (!strip && unmanaged) {
        const service::ServiceState* service = world.resource<service::ServiceState>();
        drag.vertical = service && service->configuration.axis == core::LayoutAxis::Vertical;
        drag.column_windows = {w};
        drag.max_extent = std::numeric_limits<std::int32_t>::max();
    } else {
        return;  // a floating window inside a strip, or a window in no strip that is not floating
    }
    drag.mode = layout::drag_mode(button == platform::DragButton::Secondary, along(drag.vertical, point),
                                  along(drag.vertical, drag.window_start), along(drag.vertical, drag.window_end));

    // A grab stops any scroll, glide or snap and forgets a hand-set offset.
    std::vector<Entity> active;
    // Collected first so that the removals below do not run while the query that found the strips
    // is being walked.
    for (Entity e : ecs::Query<Entity, ecs::With<LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world))
        active.push_back(e);
    for (Entity e : active) {
        world.remove<Scrolling>(e);
        world.remove<SpringSnap>(e);
        world.remove<FingerSwipe>(e);
        world.remove<ManualStripOffset>(e);
    }
    // A resize changes the layout from its first move, so the snapshot is due now; a relocation
    // changes it only on release, where settle_dragged_window takes its own.
    if (drag.mode != DragMode::Relocate) service::push_undo_snapshot(world);
    drag.held_marker = spawn_held_marker(world, w);
    const DragMode mode = drag.mode;
    const layout::Point start = drag.window_start;
    world.insert(w, std::move(drag));
    if (mode == DragMode::Relocate) world.insert(w, ManualDrag{start});
    world.trigger_targets(FocusRequest{w, true}, w);
}

void drag_window_to(ecs::World& world, layout::Point point) {
    using namespace modifier_drag_detail;
    const std::optional<Entity> dragged = dragged_window(world);
    if (!dragged) return;
    const Entity w = *dragged;
    {
        const ModifierDrag& drag = *world.get<ModifierDrag>(w);
        if (Timeout* hold = world.is_alive(drag.held_marker) && world.has<Timeout>(drag.held_marker)
                                ? &world.get_mut<Timeout>(drag.held_marker).bypass_change_detection()
                                : nullptr) {
            hold->timer.reset();
            hold->expired = false;
        } else {
            const Entity marker = spawn_held_marker(world, w);
            world.get_mut<ModifierDrag>(w).bypass_change_detection().held_marker = marker;
        }
    }
    // A copy, because the inserts and removals below change the world while these values are still
    // being read.
    const ModifierDrag drag = *world.get<ModifierDrag>(w);
    Window* handle = world.has<Window>(w) ? &world.get_mut<Window>(w).bypass_change_detection() : nullptr;

    if (drag.mode == DragMode::Relocate) {
        if (!world.has<ManualDrag>(w)) world.insert(w, ManualDrag{drag.window_start});
        // A window at x 200 grabbed with the pointer at 500 goes to 230 once the pointer reaches
        // 530. Widening to 64 bits keeps the subtraction from overflowing before add_sat limits
        // the sum.
        if (handle && handle->window)
            (*handle)->reposition(layout::add_sat(drag.window_start.x, std::int64_t{point.x} - drag.pointer_start.x),
                                  layout::add_sat(drag.window_start.y, std::int64_t{point.y} - drag.pointer_start.y));
        return;
    }
    const std::int32_t delta = layout::sub_sat(along(drag.vertical, point), along(drag.vertical, drag.pointer_start));
    const layout::Span span = layout::drag_resize(drag.mode, delta, along(drag.vertical, drag.window_start),
                                                  along(drag.vertical, drag.window_end), drag.max_extent);
    if (!drag.managed) {
        if (!handle || !handle->window) return;
        const std::int32_t width = layout::sub_sat(drag.window_end.x, drag.window_start.x);
        const std::int32_t height = layout::sub_sat(drag.window_end.y, drag.window_start.y);
        if (drag.vertical) {
            (*handle)->resize(width, span.size);
            (*handle)->reposition(drag.window_start.x, span.start);
        } else {
            (*handle)->resize(span.size, height);
            (*handle)->reposition(span.start, drag.window_start.y);
        }
        return;
    }
    if (drag.vertical) {
        // In a vertical strip only the grabbed window's height is asked for; starting from the
        // preferences it already had keeps its other wishes.
        PreferredDimensions wanted;
        if (const PreferredDimensions* had = world.get<PreferredDimensions>(w)) wanted = *had;
        wanted.height = span.size;
        world.insert(w, wanted);
        return;
    }
    // The windows of a column share its width. A resize still pending is dropped so that it cannot
    // compete with the width the pointer sets, and a window that has gone since the grab is passed
    // over.
    for (Entity member : drag.column_windows) {
        if (!world.is_alive(member)) continue;
        world.remove<ResizeMarker>(member);
        if (world.has<Bounds>(member)) {
            ecs::Mut<Bounds> bounds = world.get_mut<Bounds>(member);
            if (bounds.get().width != span.size) bounds->width = span.size;
        }
    }
    if (drag.mode == DragMode::ResizeStart && drag.strip && world.has<Position>(*drag.strip)) {
        // The column's far edge stays put while its near edge follows the pointer.
        const std::int32_t x = layout::add_sat(span.start, std::int64_t{drag.strip_origin.x} - drag.window_start.x);
        // With the strip at -100 and the near edge at 300, dragging that edge to 250 gives 250 +
        // (-100 - 300) = -150: the strip shifts by the same 50 as the edge.
        ecs::Mut<Position> origin = world.get_mut<Position>(*drag.strip);
        if (origin.get().x != x) origin->x = x;
    }
}

void end_window_drag(ecs::World& world) {
    using namespace modifier_drag_detail;
    const std::optional<Entity> dragged = dragged_window(world);
    if (!dragged) return;
    const Entity w = *dragged;
    const ModifierDrag drag = *world.remove<ModifierDrag>(w);
    if (world.is_alive(drag.held_marker)) world.despawn(drag.held_marker);
    // A floating window already stands where the last move put it; dropping ManualDrag keeps a
    // later settle_dragged_window from acting on it.
    if (!drag.managed) {
        world.remove<ManualDrag>(w);
        return;
    }
    if (drag.mode != DragMode::Relocate) {
        world.insert(w, ReshuffleAroundMarker{});
        return;
    }
    // Settling may reorder the columns, so the old index has to be read first.
    const std::optional<std::size_t> before = strip_column_index(world, drag.strip, w);
    settle_dragged_window(world);
    // settle_in_strip leaves this marker even when the column stays put; it is taken off because
    // the markers set below decide where the window goes.
    world.remove<ReshuffleAroundMarker>(w);
    const std::optional<std::size_t> after = strip_column_index(world, drag.strip, w);
    if (before == after) {
        // Back into its slot: the window glides to where the strip shows it.
        if (!drag.strip) return;
        // For a strip still on its way, its destination counts rather than its present position.
        // With the strip bound for -200 and the window's place at 800 within it, the window glides
        // to 600.
        const RepositionMarker* target = world.get<RepositionMarker>(*drag.strip);
        const Position* origin = world.get<Position>(*drag.strip);
        const LayoutPosition* place = world.get<LayoutPosition>(w);
        if ((!target && !origin) || place == nullptr) return;
        const layout::Point strip_at = target ? layout::Point{target->x, target->y} : layout::Point{origin->x, origin->y};
        world.insert(w, RepositionMarker{layout::add_sat(strip_at.x, place->x), layout::add_sat(strip_at.y, place->y)});
    } else {
        // Settling reorders the columns without writing LayoutPosition, so the stored place may
        // still belong to the old order and no glide target is worked out from it.
        world.insert(w, EnsureVisibleMarker{false});
    }
}

void ModifierDragSystem::operator()(ecs::World& world) {
    struct Step {
        platform::DragButton button;
        platform::DragPhase phase;
        layout::Point point;
    };
    std::vector<Step> steps;
    if (const auto* queue = world.resource<ecs::Messages<platform::InputEvent>>()) {
        // If messages were dropped before being read, the cursor jumps to the oldest one still
        // held, so the loop does not ask for an id that is gone.
        cursor = std::max(cursor, queue->begin_id());
        for (; cursor < queue->end_id(); ++cursor) {
            const auto* drag = queue->at(cursor).event.get_if<events::WindowDrag>();
            if (drag != nullptr)
                steps.push_back({drag->button, drag->phase, layout::whole_point(drag->point.x, drag->point.y)});
        }
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        switch (steps[i].phase) {
            case platform::DragPhase::Begin: begin_window_drag(world, steps[i].button, steps[i].point); break;
            case platform::DragPhase::End: end_window_drag(world); break;
            case platform::DragPhase::Move:
                // Only the last of a run of moves is acted on: Begin, Move, Move, Move, End
                // becomes Begin, the third Move, End. A move followed by an End still counts, so
                // the window is brought up to date before it is released.
                if (i + 1 == steps.size() || steps[i + 1].phase != platform::DragPhase::Move)
                    drag_window_to(world, steps[i].point);
                break;
        }
    }
}

}  // namespace korvix_engine::pointer
