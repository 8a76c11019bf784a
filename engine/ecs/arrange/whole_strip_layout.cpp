/*
 * Makes horizontal strips count as changed so that the layout chain computes and places them
 * again, and afterwards scrolls those whose focused window would be out of view. No geometry is
 * computed when a strip is marked: the change flags and the missing PlacedStrip are the whole
 * request. The scrolling step finds its strips by the changed LayoutStrip, so it has to run after
 * the marking and the layout in the frame. It writes no position itself but queues a move.
 */
#include "engine/ecs/arrange/whole_strip_layout.h"

#include <unordered_set>

#include "base/spdlog.h"
#include "engine/ecs/arrange/reshuffle_systems.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/reshuffle.h"

namespace korvix_engine::arrange {

void lay_out_whole_strip(ecs::World& world, layout::Entity strip) {
    // Only the change flag is raised and the value stays as it is; a strip lacking either
    // component is passed over without error.
    if (auto layout_strip = world.get_mut<model::LayoutStrip>(strip)) layout_strip.set_changed();
    if (auto origin = world.get_mut<model::Position>(strip)) origin.set_changed();
    world.remove<PlacedStrip>(strip);
}

void lay_out_whole_strips(ecs::RemovedComponents<model::VerticalStrip> no_longer_vertical,
                          ecs::RemovedComponents<model::FixedProjection> no_longer_fixed,
                          ChangedDisplays displays_changed, HorizontalStripsAnew strips,
                          ecs::Res<config::Config> config, ecs::Commands commands) {
    const bool reconfigured = config.is_changed();
    // Sets, so that a strip that lost both components in one frame, or a display reported once for
    // many strips, costs a single lookup.
    std::unordered_set<layout::Entity> handed_back;
    for (layout::Entity strip : no_longer_vertical.read()) handed_back.insert(strip);
    for (layout::Entity strip : no_longer_fixed.read()) handed_back.insert(strip);
    std::unordered_set<layout::Entity> displays;
    for (layout::Entity display : displays_changed) displays.insert(display);
    // Without a reason nothing may be marked, or every strip would be laid out again in each
    // frame.
    if (!reconfigured && handed_back.empty() && displays.empty()) return;
    // The query leaves out strips that still have VerticalStrip or FixedProjection, so a strip
    // that lost only one of the two is not taken here.
    for (auto [entity, strip, origin, parent] : strips) {
        // One reason is enough: a new configuration, the strip handed back, or its display
        // changed. A strip without a parent can qualify only by the first two.
        if (!reconfigured && !handed_back.contains(entity) &&
            (parent == nullptr || !displays.contains(parent->parent)))
            continue;
        spdlog::debug("lay_out_whole_strips: {}", entity.to_string());
        strip.set_changed();
        origin.set_changed();
        commands.entity(entity).try_remove<PlacedStrip>();
    }
}

void keep_focus_in_view(RelaidStrips strips, FocusedFrame focused, model::ColumnFrames columns, DisplayQuery displays,
                        ecs::Query<layout::Entity, ecs::With<model::MouseHeldMarker>> held,
                        std::optional<ecs::Res<service::ServiceState>> service, ecs::Res<config::Config> config,
                        ecs::Commands commands) {
    if (strips.is_empty() || !held.is_empty()) return;
    // While paused the windows are the user's; resuming lays every strip out again.
    if (service && (*service)->paused) return;
    const auto focus = focused.first();
    for (auto [entity, strip, position, parent, active, pending, scrolling] : strips) {
        // A swipe moves the strip where the user takes it; a row just shown keeps the offset it was shown at.
        if (scrolling != nullptr || (active && active.is_added()) || strip.is_fullscreen()) continue;
        const std::optional<layout::Rect> usable = strip_usable_rect(parent, displays, *config);
        if (!usable) continue;
        // Where the strip is going counts, not where it is, so a move queued earlier in the frame
        // is not queued a second time.
        const layout::Point target = strip_offset(position, pending);
        if (!focus || !strip.contains(std::get<0>(*focus))) {
            // Only the height is put right; the x of the target is kept, so a strip without the
            // focus does not scroll sideways.
            if (target.y == usable->min.y) continue;
            spdlog::trace("keep_focus_in_view: strip {} back to the usable top", entity.to_string());
            model::reposition_entity(commands, entity, {target.x, usable->min.y});
            continue;
        }
        const auto& [window, place, window_position, bounds, moving, resizing] = *focus;
        // The window's pending move and resize are handed in too, so the frame reflects them and
        // not just the present position and size.
        const EffectiveFrame frame = effective_frame(window_position, bounds, moving, resizing);
        const layout::Point lp{place.x, place.y};
        // No offset comes back when the window is in view already. With 1,512 usable points from 0
        // and the strip bound for 0, a window 800 wide at layout x 1,400 would end at 2,200 and
        // needs a scroll.
        if (!layout::ensure_visible_offset(*usable, target, lp, frame.size)) continue;

        // Scrolled as a reshuffle around the window would: from where it stands
        // now, by the least that shows it, in the configured centring mode.
        layout::ReshuffleInput in;
        in.usable = *usable;
        in.window_origin = frame.origin;
        in.window_size = frame.size;
        in.layout_position = lp;
        // The strip's present position and the offset it is bound for are passed separately, as
        // they differ while a move is pending.
        in.strip_position = {position.x, position.y};
        in.strip_offset = target;
        in.far_edge = model::strip_far_edge(strip, columns);
        const layout::ReshuffleDecision decision = layout::reshuffle_target(in, reshuffle_options(*config));
        if (!decision.target) continue;
        spdlog::trace("keep_focus_in_view: entity {}, strip {} to ({}, {})", window.to_string(), entity.to_string(),
                      decision.target->x, decision.target->y);
        // The strip leaves the offset a command gave it, so the record that would hold it there
        // has to go with it.
        commands.entity(entity).try_remove<model::ManualStripOffset>();
        model::reposition_entity(commands, entity, *decision.target);
    }
}

}  // namespace korvix_engine::arrange
