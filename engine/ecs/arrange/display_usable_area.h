#pragma once
// The usable rectangle of a display entity, for exclusive systems and
// operations that hold the whole world: its own Dock (else the Dock resource)
// and the current options.

#include "ecs/entity.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::arrange {

layout::Rect display_usable_area(const ecs::World& world, ecs::Entity display_entity, const model::Display& display);

}  // namespace korvix_engine::arrange
