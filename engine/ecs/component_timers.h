#pragma once
// expire_component_timers: advances every Timeout by the frame time; a Timeout
// that ends runs its expiry action, or despawns its entity when it has none. A
// one-shot timer ends exactly once.

#include "ecs/commands.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/ecs/components.h"

namespace korvix_engine::startup {

void expire_component_timers(ecs::Query<model::Entity, ecs::Mut<model::Timeout>> timeouts, ecs::Res<ecs::Time> time,
                             ecs::Commands commands);

}  // namespace korvix_engine::startup
