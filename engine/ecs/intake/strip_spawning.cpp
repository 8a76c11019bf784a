/*
 * Builds the first displays, strips and floating layers from what the window manager reports, then
 * adds the extra virtual rows the configuration asks for. The second step reads the row-0 strips
 * the first one queued, so those have to be in the world before it runs. Both work through queued
 * commands, so neither sees its own new entities while it loops.
 */
#include "engine/ecs/intake/strip_spawning.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/manager/display.h"

namespace korvix_engine::intake {

using namespace model;

layout::Point strip_origin(const Display& display) { return manager::display::frame_below_menu_bar(display).min; }

void spawn_initial_displays(ecs::Res<WindowManager> window_manager, ecs::Commands commands) {
    if (!window_manager->api) return;
    manager::WindowManagerApi& wm = *window_manager->api;
    // The active id is needed before anything is spawned, so a failure here queues no display at
    // all.
    auto active_id = wm.active_display_id();
    if (!active_id) {
        spdlog::error("Unable to get active display id!");
        return;
    }
    for (auto& [display, spaces] : wm.present_displays()) {
        const layout::Point origin = strip_origin(display);
        ecs::EntityCommands entity = commands.spawn(display);
        if (display.id == *active_id) entity.insert(ActiveDisplayMarker{});
        const Entity display_entity = entity.id();
        commands.trigger_targets(DisplayGeometryChanged{true}, display_entity);
        // Every display's strips are marked against the active display's current Space.
        auto current = wm.active_display_space(*active_id);
        if (!current) return;
        for (const macos::SpaceId space : spaces) {
            spawn_layout_strip(commands, LayoutStrip::for_space(space, 0), origin, display_entity, space == *current);
            commands.spawn(FloatingLayer{space, false, {}}, ecs::ChildOf{display_entity});
        }
    }
}

void spawn_missing_strips(ecs::Res<config::Config> config,
                          ecs::Query<Entity, LayoutStrip, Position, ecs::ChildOf> strips, ecs::Commands commands) {
    // An unset or zero count becomes 1, which row 0 already covers; 3 gives the new rows 1 and 2.
    const std::uint32_t rows = std::max<std::uint32_t>(config->snapshot()->default_workspaces.value_or(1), 1);
    if (rows == 1) return;
    std::set<std::pair<std::uint64_t, Entity>> seen;
    for (auto [entity, strip, position, parent] : strips) {
        // Only row 0 stands for a Space, and the pair of Space and display lets a repeated one
        // through once, so no row is made twice.
        if (strip.virtual_index != 0 || !seen.emplace(strip.id, parent.parent).second) continue;
        for (std::uint32_t row = 1; row < rows; ++row)
            spawn_layout_strip(commands, LayoutStrip::for_space(strip.id, row), {position.x, position.y},
                               parent.parent, false);
        // Each new row took the selection of its Space in turn; the Space's own
        // row, which holds its windows, stays the one it shows.
        commands.entity(entity).try_insert(SelectedVirtualMarker{});
    }
}

}  // namespace korvix_engine::intake
