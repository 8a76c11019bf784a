/*
 * Copies the configured mode, axis and enabled state onto strips and their windows. A run selects
 * strips by change ticks and passes them one by one to sync_one_strip, which writes the mode, adds
 * the fixed marker, marks or unmarks the windows and turns the axis last. That order matters,
 * because the fixed marker decides whether window sizes are turned. Values are compared before
 * they are written, and last_run moves on at the end, so that a run does not cause the next one.
 */
#include "engine/ecs/service/strip_config_sync.h"

#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/window_sizing.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

using ecs::Entity;

struct ConfiguredStrip {
    core::LayoutMode mode = core::LayoutMode::Strip;
    bool vertical = false;
    bool enabled = false;
};

// A strip without a display: the scrolling layout, horizontal, on a display the engine leaves alone.
ConfiguredStrip configured_strip(const ecs::World& world, const core::Config& config, Entity parent,
                       const model::LayoutStrip& strip) {
    const model::Display* display = world.get<model::Display>(parent);
    if (display == nullptr) return {};
    return {config.layout_for_workspace(display->id, strip.id).mode,
            config.axis_for_workspace(display->id, strip.id) == core::LayoutAxis::Vertical,
            config.display_enabled(display->id)};
}

// A preferred extent of 0 stands for unset: it is left out of `had` on the way in and written back
// as 0 when the turn yields none. A stored 800 by 0, for example, passes on only the width 800.
// Windows without Bounds are skipped.
void turn_window_sizes(ecs::World& world, const std::vector<Entity>& windows, bool to_vertical) {
    for (Entity window : windows) {
        const model::Bounds* bounds = world.get<model::Bounds>(window);
        if (bounds == nullptr) continue;
        std::optional<layout::PreferredExtents> had;
        if (const auto* stored = world.get<model::PreferredDimensions>(window)) {
            had.emplace();
            if (stored->width > 0) had->width = stored->width;
            if (stored->height > 0) had->height = stored->height;
        }
        const layout::AxisTurn turn =
            layout::preferred_after_axis_turn(had, {bounds->width, bounds->height}, to_vertical);
        // A turn need not give a width back; without one the current Bounds stay.
        if (turn.width_back) world.get_mut<model::Bounds>(window)->width = *turn.width_back;
        world.insert(window, model::PreferredDimensions{turn.preferred.width.value_or(0),
                                                        turn.preferred.height.value_or(0), false});
    }
}

void sync_one_strip(ecs::World& world, const core::Config& config, Entity strip_entity, Entity parent) {
    const model::LayoutStrip* strip = world.get<model::LayoutStrip>(strip_entity);
    if (strip == nullptr) return;
    const ConfiguredStrip choice = configured_strip(world, config, parent, *strip);
    // The list is held separately from the strip, as the inserts and removals below change the
    // world.
    const std::vector<Entity> windows = strip->all_windows();

    // Compared first, since a write through get_mut marks the strip as changed, and strips are
    // selected by that mark.
    if (strip->layout_mode != choice.mode) world.get_mut<model::LayoutStrip>(strip_entity)->layout_mode = choice.mode;
    strip = world.get<model::LayoutStrip>(strip_entity);
    const bool fixed = strip->layout_mode != core::LayoutMode::Strip || (strip->fixed && strip->fixed->focus);
    if (fixed && !world.has<model::FixedProjection>(strip_entity)) world.insert(strip_entity, model::FixedProjection{});

    for (Entity window : windows) {
        if (!world.is_alive(window)) continue;
        if (choice.enabled && world.has<model::DisabledWindow>(window)) world.remove<model::DisabledWindow>(window);
        if (!choice.enabled && !world.has<model::DisabledWindow>(window)) world.insert(window, model::DisabledWindow{});
    }

    // VerticalStrip records the axis last applied, so an equal choice ends here and sizes are
    // turned once per change of axis.
    if (choice.vertical == world.has<model::VerticalStrip>(strip_entity)) return;
    // A fixed strip, including one marked just above, keeps its window sizes through the turn.
    if (!world.has<model::FixedProjection>(strip_entity)) turn_window_sizes(world, windows, choice.vertical);
    if (choice.vertical) {
        world.insert(strip_entity, model::VerticalStrip{});
    } else {
        world.remove<model::VerticalStrip>(strip_entity);
    }
    world.get_mut<model::LayoutStrip>(strip_entity)->axis =
        choice.vertical ? core::LayoutAxis::Vertical : core::LayoutAxis::Horizontal;
}

}  // namespace

void SyncStripsWithConfig::operator()(ecs::World& world) {
    const ecs::Tick since = last_run;
    last_run = world.change_tick();
    const auto& slot = world.resource_slot<ServiceState>();
    if (!slot.value) return;
    const bool everything = slot.ticks.is_changed(since);

    using Strips = ecs::Query<Entity, ecs::ChildOf, ecs::With<model::LayoutStrip>>;
    using ChangedStrips = ecs::Query<Entity, ecs::ChildOf, ecs::Changed<model::LayoutStrip>>;
    // Gathered first and synced afterwards, because syncing adds and removes components, which
    // must not happen while a query is being walked.
    std::vector<std::pair<Entity, Entity>> selected;
    if (everything) {
        for (auto [strip, parent] : Strips(world)) selected.emplace_back(strip, parent.parent);
    } else {
        for (auto [strip, parent] : ChangedStrips(world, ChangedStrips::resolve(world), since, world.change_tick()))
            selected.emplace_back(strip, parent.parent);
    }
    if (selected.empty()) return;
    // A copy: syncing inserts components, and the configuration is large, so only on a frame with work.
    const core::Config config = slot.value->configuration;
    for (const auto& [strip, parent] : selected) sync_one_strip(world, config, strip, parent);
    // What this run changed is no change for the next.
    last_run = world.change_tick();
}

}  // namespace korvix_engine::service
