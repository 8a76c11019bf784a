/*
 * Looks first for the command target and then queries for the focus marker; a target whose window
 * has despawned is passed over, not returned.
 */
#include "engine/ecs/focus/focused_window.h"

#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::focus {

std::optional<ecs::Entity> focused_window(ecs::World& world) {
    if (const auto* target = world.resource<model::CommandTarget>(); target && target->window)
        if (world.is_alive(*target->window)) return target->window;
    return ecs::Query<ecs::Entity, ecs::With<model::FocusedMarker>>(world).first();
}

}  // namespace korvix_engine::focus
