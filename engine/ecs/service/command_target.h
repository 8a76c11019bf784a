#pragma once
// The window a socket action names by its `id`.

#include <optional>

#include "base/result.h"
#include "ecs/entity.h"
#include "ecs/world.h"
#include "base/json/value.h"

namespace korvix_engine::service {

// The window whose id `args.id` names. Fails with "Invalid window ID", "Window
// no longer exists", or "That window is on another display or workspace" when
// a strip that is not the active one holds it; floating windows are found on
// any display.
korvix::Result<ecs::Entity> resolve_command_target(ecs::World& world, const korvix::json::Value& args);

// The first window entity with that window-server id.
std::optional<ecs::Entity> window_with_id(ecs::World& world, std::uint32_t window_id);

}  // namespace korvix_engine::service
