/*
 * Computes the rows of each vertical strip and writes the result back to the model as sizes,
 * layout places and queued window moves. For each strip the system finds the usable rectangle,
 * packs the model's state into a plain input, lets the layout code compute the frames and only
 * then starts writing. The VerticalLayoutState stored on the strip links one frame to the next.
 * Since a write may run observers that change the model, strips are collected before any is laid
 * out, and entities are checked to be alive between writes.
 */
#include "engine/ecs/arrange/vertical_strip_system.h"

#include <optional>
#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/world.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/display_edges.h"
#include "engine/ecs/model/resources.h"
#include "engine/layout/vertical_layout.h"
#include "engine/manager/display.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {

namespace vertical_strip_detail {

using model::Entity;

// The stored preference, with 0 (or less) read as "not set".
layout::PreferredExtents preference_of(const model::PreferredDimensions& stored) {
    // Zeros do occur: lay_out_strip stores 0 for an extent that has no preference, and this turns
    // it back into an empty one.
    layout::PreferredExtents out;
    if (stored.width > 0) out.width = stored.width;
    if (stored.height > 0) out.height = stored.height;
    return out;
}

// Compares before writing, so a layout that comes out the same as last frame does not mark the
// component as changed and set off work that waits for changes.
template <class T>
void write_if_differs(ecs::World& world, layout::Entity entity, T value) {
    if (auto current = world.get_mut<T>(entity)) {
        current.set_if_neq(std::move(value));
    } else {
        world.insert(entity, std::move(value));
    }
}

// The usable rectangle of an enabled display the strip is a child of.
std::optional<layout::Rect> usable_rect(ecs::World& world, layout::Entity strip, const service::ServiceState& state,
                                const config::Config& config) {
    // An empty result makes the system skip the strip: it has no parent, the parent is no display,
    // or that display is not enabled.
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(strip);
    if (parent == nullptr) return std::nullopt;
    const model::Display* display = world.get<model::Display>(parent->parent);
    if (display == nullptr || !state.configuration.display_enabled(display->id)) return std::nullopt;
    const model::DockPosition* dock = world.get<model::DockPosition>(parent->parent);
    return manager::display::actual_display_bounds(*display, dock ? std::optional(*dock) : std::nullopt, config);
}

void lay_out_strip(ecs::World& world, layout::Entity strip_entity, const layout::Rect& usable, std::optional<layout::Entity> focused) {
    // These pointers lead into the model, so everything needed from them has to be read before the
    // first write below.
    const model::LayoutStrip* strip = world.get<model::LayoutStrip>(strip_entity);
    const model::Position* position = world.get<model::Position>(strip_entity);
    if (strip == nullptr || position == nullptr) return;
    const model::RepositionMarker* pending = world.get<model::RepositionMarker>(strip_entity);

    layout::VerticalLayoutInput in;
    in.strip = strip;
    in.usable = usable;
    std::vector<layout::Rect> others;
    if (const auto* parent = world.get<ecs::ChildOf>(strip_entity))
        if (const auto* display = world.get<model::Display>(parent->parent)) {
            in.display = display->bounds;
            others = model::other_display_bounds(model::DisplayBounds(world), display->id);
        }
    in.other_displays = others;
    // A scroll still under way counts as done. With the strip at 25 and a move to −435 queued, the
    // rows are laid out from −435.
    in.offset = pending ? pending->y : position->y;
    in.shown = !world.has<model::PreviousStripPosition>(strip_entity);
    in.focused = focused;
    // Null the first time the strip is laid out; afterwards it is the state stored at the end of
    // the previous layout.
    in.previous = world.get<model::VerticalLayoutState>(strip_entity);

    // An entity that is no window gives an empty result. A missing component leaves its field at
    // the default, so the layout can tell a window without a preference or floor.
    auto lookup = [&](layout::Entity w) -> std::optional<layout::VerticalWindow> {
        if (!world.has<model::Window>(w)) return std::nullopt;
        layout::VerticalWindow out;
        if (const auto* bounds = world.get<model::Bounds>(w)) out.bounds = layout::Size{bounds->width, bounds->height};
        if (const auto* preferred = world.get<model::PreferredDimensions>(w)) out.preferred = preference_of(*preferred);
        if (const auto* floor = world.get<model::HeightFloor>(w)) out.height_floor = floor->height;
        return out;
    };
    layout::VerticalLayoutResult result = vertical_strip_layout(in, lookup);
    // The strip is not read again: writes below may run observers that change the model.

    for (const auto& [window, preferred] : result.added_preferred) {
        world.insert(window, model::PreferredDimensions{preferred.width.value_or(0), preferred.height.value_or(0), false});
    }
    for (const layout::VerticalFrame& frame : result.frames) {
        // An observer run by an earlier write, for this window or another, may have despawned it.
        if (!world.is_alive(frame.window)) continue;
        write_if_differs(world, frame.window, model::Bounds{frame.bounds.width, frame.bounds.height});
        write_if_differs(world, frame.window, model::LayoutPosition{frame.layout_position.x, frame.layout_position.y});
        const model::Position* current = world.get<model::Position>(frame.window);
        const model::Position target{frame.position.x, frame.position.y};
        // A window already in place gets no move, since an animation there would have nothing to
        // do.
        if (current && *current == target) continue;
        const model::RepositionMarker marker{target.x, target.y};
        const model::RepositionMarker* queued = world.get<model::RepositionMarker>(frame.window);
        if (queued && *queued == marker) continue;  // already on its way there
        world.insert(frame.window, marker);
    }
    if (!world.is_alive(strip_entity)) return;
    // The strip takes its new offset at once, while its windows travel there by their own queued
    // moves.
    write_if_differs(world, strip_entity, model::Position{usable.min.x, result.offset});
    // The pending move already went into the offset just written. Left in place, it would be read
    // as the strip's offset again in the next frame and override a later scroll.
    world.remove<model::RepositionMarker>(strip_entity);
    write_if_differs(world, strip_entity, std::move(result.state));
}

}  // namespace vertical_strip_detail

void vertical_strip_layout(ecs::World& world) {
    namespace d = vertical_strip_detail;
    if (world.has_resource<model::Initializing>()) return;
    const service::ServiceState* state = world.resource<service::ServiceState>();
    const config::Config* config = world.resource<config::Config>();
    if (state == nullptr || state->paused || config == nullptr) return;

    // Collected up front because laying out a strip inserts and removes components, which must not
    // happen while the query is being walked.
    std::vector<model::Entity> strips;
    for (model::Entity e : ecs::Query<model::Entity, ecs::With<model::LayoutStrip>, ecs::With<model::VerticalStrip>,
                                      ecs::Without<model::FixedProjection>>(world)) {
        strips.push_back(e);
    }
    if (strips.empty()) return;
    std::optional<model::Entity> focused;
    if (auto first = ecs::Query<model::Entity, ecs::With<model::FocusedMarker>>(world).first()) focused = *first;

    for (model::Entity strip : strips) {
        // Writes for an earlier strip may have despawned this one.
        if (!world.is_alive(strip)) continue;
        auto usable = d::usable_rect(world, strip, *state, *config);
        if (!usable) continue;
        d::lay_out_strip(world, strip, *usable, focused);
    }
}

}  // namespace korvix_engine::arrange
