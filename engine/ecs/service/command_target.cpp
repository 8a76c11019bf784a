/*
 * Turns the window id in a request into an entity; the id must parse, then match a window, then
 * not sit in an inactive strip, and the first check that fails gives the error.
 */
#include "engine/ecs/service/command_target.h"

#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/service/request_args.h"

namespace korvix_engine::service {

std::optional<ecs::Entity> window_with_id(ecs::World& world, std::uint32_t window_id) {
    for (auto [entity, window] : ecs::Query<ecs::Entity, model::Window>(world))
        if (window.window && window->id() == window_id) return entity;
    return std::nullopt;
}

korvix::Result<ecs::Entity> resolve_command_target(ecs::World& world, const korvix::json::Value& args) {
    auto id = read_window_id(args);
    if (!id) return korvix::fail(std::move(id).error());
    const std::optional<ecs::Entity> window = window_with_id(world, *id);
    if (!window) return korvix::fail("Window no longer exists");
    // Only inactive strips are searched, so a window that no strip holds passes.
    for (const model::LayoutStrip& strip :
         ecs::Query<model::LayoutStrip, ecs::Without<model::ActiveWorkspaceMarker>>(world))
        if (strip.contains(*window)) return korvix::fail("That window is on another display or workspace");
    return *window;
}

}  // namespace korvix_engine::service
