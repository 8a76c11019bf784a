/*
 * Turns requests to show a window into moves of the horizontal strip that holds it. Both systems
 * walk the marked windows, spend the marker first, find the holding strip, and ask the layout code
 * for a new strip offset. Since the marker goes before the lookups, a request that cannot be met
 * is dropped, not retried. Pending moves count: the strip is judged by where it is heading, so a
 * second request builds on the first. The result goes out through reposition_entity, or straight
 * into the strip's position when a snap is asked for.
 */
#include "engine/ecs/arrange/reshuffle_systems.h"

#include <span>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/reshuffle.h"

namespace korvix_engine::arrange {

namespace reshuffle_systems_detail {

// The first eligible strip whose columns hold the window.
auto strip_holding(const ScrollableStrips& strips, layout::Entity window) -> std::optional<ScrollableStrips::Item> {
    for (auto item : strips) {
        // The query's filters leave out vertical, fixed-layout and parked strips, so a window held
        // only by one of those yields nullopt and its callers move nothing.
        if (std::get<1>(item).contains(window)) return item;
    }
    return std::nullopt;
}

// The frame of one of `frames` once its move and resize are done; none for another entity.
std::optional<EffectiveFrame> effective_frame(const WindowFrames& frames, layout::Entity window) {
    auto found = frames.get(window);
    if (!found) return std::nullopt;
    auto [position, bounds, moving, resizing] = *found;
    // Qualified because the two-argument function of the same name hides the four-argument one of
    // the enclosing namespace.
    return arrange::effective_frame(position, bounds, moving, resizing);
}

}  // namespace reshuffle_systems_detail

layout::Point strip_offset(const model::Position& position, const model::RepositionMarker* pending) {
    if (pending) return {pending->x, pending->y};
    return {position.x, position.y};
}

EffectiveFrame effective_frame(const model::Position& position, const model::Bounds& bounds,
                               const model::RepositionMarker* moving, const model::ResizeMarker* resizing) {
    EffectiveFrame out;
    // Move and resize are settled separately: a 500 × 400 window at (0, 0) with only a resize to
    // 700 × 400 pending gives origin (0, 0) and size 700 × 400.
    out.origin = moving ? layout::Point{moving->x, moving->y} : layout::Point{position.x, position.y};
    out.size = resizing ? layout::Size{resizing->width, resizing->height} : layout::Size{bounds.width, bounds.height};
    return out;
}

layout::ReshuffleOptions reshuffle_options(const config::Config& config) {
    layout::ReshuffleOptions out;
    out.center_mode = config.center_mode();
    out.continuous_swipe = config.continuous_swipe();
    out.window_hidden_ratio = config.window_hidden_ratio();
    out.sliver_width = config.sliver_width();
    return out;
}

void reshuffle_strip_for(const ReshuffleContext& context, layout::Entity window, model::LayoutPosition layout_position) {
    namespace d = reshuffle_systems_detail;
    context.commands.entity(window).try_remove<model::ReshuffleAroundMarker>();
    auto holding = d::strip_holding(context.strips, window);
    if (!holding) return;
    auto [strip_entity, strip, position, parent, active, pending, manual] = *holding;
    // A strip that became active just now is left where it is. The marker is already gone, so the
    // request is dropped rather than postponed.
    if (active && active.is_added()) {
        spdlog::trace("reshuffle_layout_strip: skipping newly active workspace {}", strip_entity.to_string());
        return;
    }
    auto usable = strip_usable_rect(parent, context.displays, context.config);
    if (!usable) return;
    auto frame = d::effective_frame(context.frames, window);
    if (!frame) return;

    const std::vector<layout::ColumnExtent> extents = column_widths(strip, context.columns);

    layout::ReshuffleInput in;
    in.usable = *usable;
    in.window_origin = frame->origin;
    in.window_size = frame->size;
    in.layout_position = {layout_position.x, layout_position.y};
    // The current position and the offset being headed for are both passed; they differ only while
    // a move of the strip is pending.
    in.strip_position = {position.x, position.y};
    in.strip_offset = strip_offset(position, pending);
    in.far_edge = strip_far_edge(strip, context.columns);
    // This is a view into the component's own extents, so they must stay in place until
    // reshuffle_target returns.
    if (manual) in.manual_offset = std::span<const layout::ColumnExtent>(manual->column_extents);
    in.column_extents = extents;

    const layout::ReshuffleDecision decision = layout::reshuffle_target(in, reshuffle_options(context.config));
    if (decision.manual == layout::ManualOffset::Kept) {
        spdlog::trace("reshuffle_layout_strip: keeping manual offset on {}", strip_entity.to_string());
        return;
    }
    // Unlike Kept, which ends the work with the component in place, a stale offset is cleared and
    // the window's target is still followed.
    if (decision.manual == layout::ManualOffset::Stale) {
        spdlog::trace("reshuffle_layout_strip: manual offset on {} is stale", strip_entity.to_string());
        context.commands.entity(strip_entity).try_remove<model::ManualStripOffset>();
    }
    if (!decision.target) return;
    spdlog::trace("reshuffle_layout_strip: triggered for entity {}, offset ({}, {})", window.to_string(),
             decision.target->x, decision.target->y);
    model::reposition_entity(context.commands, strip_entity, *decision.target);
}

void reshuffle_layout_strip(ReshuffleMarked marked, ScrollableStrips strips, WindowFrames frames,
                            model::ColumnFrames columns, DisplayQuery displays, ecs::Res<config::Config> config, ecs::Commands commands) {
    auto it = marked.begin();
    if (it == marked.end()) return;
    spdlog::debug("reshuffle_layout_strip");
    // The context holds references to this function's parameters, so it must not outlive the call.
    const ReshuffleContext context{strips, frames, columns, displays, *config, commands};
    for (; it != marked.end(); ++it) {
        auto [window, layout_position] = *it;
        // Without a layout position there is nothing to scroll to. The marker is removed here
        // because reshuffle_strip_for, which otherwise does it, is not reached.
        if (layout_position == nullptr) {
            commands.entity(window).try_remove<model::ReshuffleAroundMarker>();
            continue;
        }
        reshuffle_strip_for(context, window, *layout_position);
    }
}

void ensure_visible_in_strip(EnsureVisibleMarked marked, ScrollableStrips strips, WindowFrames frames,
                             ScrollableStripPositions strip_positions, DisplayQuery displays,
                             ecs::Res<config::Config> config, ecs::Commands commands) {
    namespace d = reshuffle_systems_detail;
    auto it = marked.begin();
    if (it == marked.end()) return;
    spdlog::debug("ensure_visible_in_strip");
    for (; it != marked.end(); ++it) {
        auto [window, marker, layout_position] = *it;
        commands.entity(window).try_remove<model::EnsureVisibleMarker>();
        auto holding = d::strip_holding(strips, window);
        if (!holding) continue;
        auto [strip_entity, strip, position, parent, active, pending, manual] = *holding;
        (void)strip;
        (void)manual;
        if (active && active.is_added()) {
            spdlog::trace("ensure_visible_in_strip: skipping newly active workspace {}", strip_entity.to_string());
            continue;
        }
        auto usable = strip_usable_rect(parent, displays, *config);
        auto frame = frames.get(window);
        if (!usable || !frame || layout_position == nullptr) continue;
        // The current size is used here; a pending resize is not taken into account, as it is in
        // the reshuffle.
        const model::Bounds& bounds = std::get<1>(*frame);

        auto offset = layout::ensure_visible_offset(*usable, strip_offset(position, pending),
                                            {layout_position->x, layout_position->y}, {bounds.width, bounds.height});
        if (!offset) continue;
        spdlog::trace("ensure_visible_in_strip: entity {}, scroll strip to ({}, {})", window.to_string(), offset->x,
                 offset->y);
        // Reached only when the strip has to scroll, so a window that needs no scroll leaves a
        // manual offset alone.
        commands.entity(strip_entity).try_remove<model::ManualStripOffset>();
        if (marker.snap) {
            if (auto strip_position = strip_positions.get(strip_entity)) {
                strip_position->set_if_neq(model::Position{offset->x, offset->y});
            }
            // The position is already final. A marker left behind would keep strip_offset
            // reporting the old target.
            commands.entity(strip_entity).try_remove<model::RepositionMarker>();
        } else {
            model::reposition_entity(commands, strip_entity, *offset);
        }
    }
}

}  // namespace korvix_engine::arrange
