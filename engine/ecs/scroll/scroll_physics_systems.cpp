// The per-frame motion of scrolled strips: spring, inertia, centring pull,
// integration and the clamp that writes the active strip's Position. The
// maths is engine/layout/scroll_physics.h; these systems feed it the model.

#include <vector>

#include "engine/ecs/scroll/scroll_systems.h"
#include "engine/layout/neighbours.h"

namespace korvix_engine::scroll {

namespace physics_detail {

layout::ScrollMotion motion_of(const model::Scrolling& scrolling) {
    return {scrolling.velocity, scrolling.offset, scrolling.is_swiping};
}

// Writes the motion back, marking the component only when something moved.
void store_motion(ecs::Mut<model::Scrolling>& scrolling, const layout::ScrollMotion& motion) {
    model::Scrolling next = scrolling.get();
    next.velocity = motion.velocity;
    next.offset = motion.offset;
    next.is_swiping = motion.swiping;
    scrolling.set_if_neq(next);
}

}  // namespace physics_detail

using physics_detail::motion_of;
using physics_detail::store_motion;

void apply_spring_snap(SpringStrips strips, ecs::Res<ecs::Time> time, ecs::Commands commands) {
    const double dt = time->delta_seconds();
    for (auto [entity, spring, scrolling] : strips) {
        if (!scrolling) {
            commands.entity(entity).try_remove<model::SpringSnap>();
            continue;
        }
        if (spring.get().settled) continue;
        layout::ScrollMotion motion = motion_of(scrolling.get());
        layout::SpringSnap next = spring.get();
        layout::apply_spring_snap(next, motion, dt);
        spring.set_if_neq(next);
        store_motion(scrolling, motion);
    }
}

void apply_inertia(InertiaStrips strips, ecs::Res<config::Config> config, ecs::Res<ecs::Time> time) {
    if (strips.is_empty()) return;
    const double deceleration = scroll_settings(*config).deceleration;
    for (ecs::Mut<model::Scrolling> scrolling : strips) {
        layout::ScrollMotion motion = motion_of(scrolling.get());
        layout::apply_inertia(motion, time->delta_seconds(), deceleration);
        store_motion(scrolling, motion);
    }
}

void apply_snap_force(PullStrips strips, PullHeads head_places, HeadFrameQuery frames, ActiveDisplayQuery displays,
                      OptionalDock dock, ecs::Res<config::Config> config, ecs::Res<ecs::Time> time) {
    auto single = strips.single();
    if (!single) return;
    auto [strip, position, scrolling] = *single;
    // The pull centres columns by their widths; a vertical strip scrolls by rows.
    if (strip.axis == core::LayoutAxis::Vertical) return;
    const ScrollSettings settings = scroll_settings(*config);
    if (settings.center_mode == core::CenterMode::Never) return;
    // Under the fingers or gliding fast nothing pulls: the heads of a thousand
    // columns are not gathered for nothing every frame of a swipe.
    layout::ScrollMotion motion = motion_of(scrolling.get());
    if (!layout::snap_pull_may_act(motion)) return;
    const std::optional<ScrollDisplay> display = active_scroll_display(displays, dock, *config);
    if (!display) return;

    std::vector<layout::AxisSpan> heads;
    for (layout::Entity head : strip.column_heads()) {
        auto place = head_places.get(head);
        if (!place) continue;
        auto [layout_position, bounds, resize] = *place;
        const std::int32_t width = resize ? resize->width : (bounds ? bounds->width : 0);
        heads.push_back({layout_position.x, width});
    }
    layout::SnapPullInput pull;
    pull.center_mode = settings.center_mode;
    pull.usable = display->usable_along(core::LayoutAxis::Horizontal);
    pull.strip_position = position.x;
    pull.heads = heads;
    pull.far_edge = strip_far_edge(strip, [&](layout::Entity head) { return head_span(frames, head, core::LayoutAxis::Horizontal); });

    layout::apply_snap_force(motion, pull, time->delta_seconds());
    store_motion(scrolling, motion);
}

void scrolling_integrator(ecs::Query<model::LayoutStrip, ecs::Mut<model::Scrolling>> strips,
                          ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config,
                          ecs::Res<ecs::Time> time) {
    auto single = strips.single();
    if (!single) return;
    auto [strip, scrolling] = *single;
    // A scroll that began this frame: the gesture already moved it by this frame's input.
    if (scrolling.is_added()) return;
    const std::optional<ScrollDisplay> display = active_scroll_display(displays, dock, *config);
    if (!display) return;
    const ScrollSettings settings = scroll_settings(*config);
    layout::ScrollMotion motion = motion_of(scrolling.get());
    layout::integrate_scroll(motion, time->delta_seconds(), settings.snap, settings.direction_factor(),
                     display->usable_along(strip.axis).extent());
    store_motion(scrolling, motion);
}

void apply_scrolling_constraints(ConstrainedStrips strips, HeadFrameQuery frames, ActiveDisplayQuery displays,
                                 OptionalDock dock, ecs::Res<config::Config> config, ecs::Commands commands) {
    auto single = strips.single();
    if (!single) return;
    auto [entity, strip, position, scrolling] = *single;
    std::optional<layout::ViewportRange> range;
    if (const std::optional<ScrollDisplay> display = active_scroll_display(displays, dock, *config))
        range = strip_viewport_range(strip, frames, display->usable_along(strip.axis), scroll_settings(*config).continuous);

    layout::ScrollMotion motion = motion_of(scrolling.get());
    const std::optional<std::int32_t> offset = layout::apply_scrolling_constraints(motion, range);
    store_motion(scrolling, motion);
    if (!offset) return;
    model::Position next = position.get();
    (strip.axis == core::LayoutAxis::Vertical ? next.y : next.x) = *offset;
    // A move made here is at once: an older animation must not pull the strip back.
    if (position.set_if_neq(next)) commands.entity(entity).try_remove<model::RepositionMarker>();
}

}  // namespace korvix_engine::scroll
