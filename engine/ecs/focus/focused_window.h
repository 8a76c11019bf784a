#pragma once
// The window a window command acts on: the one a socket action named
// (CommandTarget) while it is alive, else the window with the focus.

#include <optional>

#include "ecs/entity.h"
#include "ecs/world.h"

namespace korvix_engine::focus {

std::optional<ecs::Entity> focused_window(ecs::World& world);

}  // namespace korvix_engine::focus
