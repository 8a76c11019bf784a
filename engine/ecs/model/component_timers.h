#pragma once
// The lifetimes of time-limited states (a Timeout beside the state it bounds):
//   expire_component_timers: advances every running Timeout by the frame time.
//     A Timeout that has run out is dealt with on the frame after: its message
//     is logged once, then its expiry action runs, or, without one, its entity
//     is despawned.
//   clear_fresh_timeouts: a process or application that is no longer fresh
//     loses its Timeout, so it is neither despawned nor its message logged.

#include "ecs/commands.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/ecs/model/components.h"

namespace korvix_engine::model {

void expire_component_timers(ecs::Query<model::Entity, ecs::Mut<model::Timeout>> timeouts, ecs::Res<ecs::Time> time,
                             ecs::Commands commands);

using FreshTimeouts = ecs::Query<model::Entity, ecs::Maybe<model::BProcess>, ecs::Maybe<model::Application>,
                                 ecs::With<model::Timeout>, ecs::Without<model::FreshMarker>>;

void clear_fresh_timeouts(FreshTimeouts timeouts, ecs::Commands commands);

}  // namespace korvix_engine::model
