#include "engine/ecs/pointer/drag_settling.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/spdlog.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/layout/drag_geometry.h"
#include "engine/layout/frame_motion.h"

namespace korvix_engine::pointer {

using namespace model;

namespace drag_settling_detail {

struct Dropped {
    Entity window;
    layout::Point origin;
    layout::Rect frame;
};

// The application tells of the moves of a hand drag in its own time, often
// after the release: the window is asked where it is instead of trusting the
// last word. A window that cannot say is taken where it was last known.
layout::Rect where_let_go(manager::WindowApi& window) {
    const auto read = window.update_frame();
    return read ? *read : window.frame();
}

// What the moves still on their way would do: the model has the window where
// the user left it, so laying the strip out again puts it back in its place.
// A window the engine keeps out of the layout other than floating is left as
// the moves would leave it. A move the engine aimed at the window while it was
// held never reached the screen (a held window is not written to): a window
// carried away is where the hand put it, and the drop is settled from there
// rather than from that move's end; one only pressed goes on with the move.
void follow_to_where_let_go(ecs::World& world, const Dropped& dropped) {
    const Entity window = dropped.window;
    const layout::Point let_go = dropped.frame.min;
    const Unmanaged* unmanaged = world.get<Unmanaged>(window);
    if (unmanaged != nullptr && unmanaged->reason != Unmanaged::Floating) return;
    if (world.has<RepositionMarker>(window)) {
        if (!layout::carried_far_enough(dropped.origin, let_go)) return;
        world.remove<RepositionMarker>(window);
    }
    const Position* position = world.get<Position>(window);
    const Bounds* bounds = world.get<Bounds>(window);
    if (position == nullptr || bounds == nullptr) return;
    if (layout::spanned_origin({position->x, position->y}, {bounds->width, bounds->height}) != let_go)
        *world.get_mut<Position>(window) = Position{let_go.x, let_go.y};
}

bool in_fixed_layout(const LayoutStrip& strip) {
    return strip.layout_mode != core::LayoutMode::Strip || (strip.fixed && strip.fixed->focus);
}

// Swaps the window's slot with the slot under its centre; true when it did.
void settle_in_fixed_layout(ecs::World& world, Entity strip_entity, Entity window, const layout::Rect& frame) {
    const LayoutStrip& strip = *world.get<LayoutStrip>(strip_entity);
    if (!strip.fixed || strip.fixed->focus) return;
    layout::Point centre{layout::midpoint(frame.min.x, frame.max.x), layout::midpoint(frame.min.y, frame.max.y)};
    if (const ecs::ChildOf* parent = world.get<ecs::ChildOf>(strip_entity)) {
        if (const Display* display = world.get<Display>(parent->parent)) {
            const layout::Rect usable = arrange::display_usable_area(world, parent->parent, *display);
            centre = {layout::sub_sat(centre.x, usable.min.x), layout::sub_sat(centre.y, usable.min.y)};
        }
    }
    const layout::FixedState& fixed = *strip.fixed;
    const std::optional<std::size_t> target = layout::slot_at(fixed.rects, centre);
    std::optional<std::size_t> own;
    for (std::size_t i = 0; i < fixed.slots.size() && !own; ++i)
        if (std::find(fixed.slots[i].begin(), fixed.slots[i].end(), window) != fixed.slots[i].end()) own = i;
    if (!own || !target || *own == *target || *target >= fixed.slots.size()) return;
    service::push_undo_snapshot(world);
    ecs::Mut<LayoutStrip> changed = world.get_mut<LayoutStrip>(strip_entity);
    layout::FixedState& state = *changed->fixed;
    std::swap(state.slots[*own], state.slots[*target]);
    if (*own < state.selected.size() && *target < state.selected.size())
        std::swap(state.selected[*own], state.selected[*target]);
}

void settle_in_strip(ecs::World& world, Entity strip_entity, Entity window, const layout::Rect& frame) {
    const LayoutStrip& strip = *world.get<LayoutStrip>(strip_entity);
    const auto index = strip.index_of(window);
    if (!index) return;
    const bool vertical = strip.axis == core::LayoutAxis::Vertical;
    auto centre_of = [&](const layout::Rect& r) {
        return vertical ? layout::midpoint(r.min.y, r.max.y) : layout::midpoint(r.min.x, r.max.x);
    };
    std::vector<std::optional<std::int32_t>> centres;
    for (Entity head : strip.column_heads()) {
        const Window* handle = world.get<Window>(head);
        centres.push_back(handle && handle->window ? std::optional(centre_of((*handle)->frame())) : std::nullopt);
    }
    const std::size_t before = layout::drop_index(centres, *index, centre_of(frame));
    if (before != *index) {
        service::push_undo_snapshot(world);
        ecs::Mut<LayoutStrip> changed = world.get_mut<LayoutStrip>(strip_entity);
        const std::size_t left = changed->columns().size() - 1;
        changed->move_column(*index, std::min(before, left));
    }
    world.insert(window, ReshuffleAroundMarker{});
}

}  // namespace drag_settling_detail

void settle_dragged_window(ecs::World& world) {
    using namespace drag_settling_detail;
    std::vector<Dropped> dropped;
    for (auto [entity, drag, window] : ecs::Query<Entity, ManualDrag, Window>(world))
        if (window.window) dropped.push_back({entity, drag.origin, where_let_go(*window)});

    for (const Dropped& d : dropped) {
        if (!world.is_alive(d.window)) continue;
        world.remove<ManualDrag>(d.window);
        follow_to_where_let_go(world, d);
        if (!world.has<ResizeMarker>(d.window)) {
            const Bounds now{layout::width_of(d.frame), layout::height_of(d.frame)};
            if (const Bounds* recorded = world.get<Bounds>(d.window);
                recorded && layout::size_differs({now.width, now.height}, {recorded->width, recorded->height}))
                world.get_mut<Bounds>(d.window).set_if_neq(now);
        }
        if (!layout::carried_far_enough(d.origin, d.frame.min)) continue;

        std::optional<Entity> fixed_strip, scrolling_strip;
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world)) {
            if (!strip.contains(d.window)) continue;
            if (!scrolling_strip) scrolling_strip = entity;
            if (in_fixed_layout(strip)) {
                fixed_strip = entity;
                break;
            }
        }
        if (fixed_strip) {
            settle_in_fixed_layout(world, *fixed_strip, d.window, d.frame);
        } else if (scrolling_strip) {
            settle_in_strip(world, *scrolling_strip, d.window, d.frame);
        }
    }
}

}  // namespace korvix_engine::pointer
