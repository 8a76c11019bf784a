/*
 * Runs the countdowns that other systems attach to entities, such as the one on an orphaned strip;
 * what follows from an expiry goes through Commands.
 */
#include "engine/ecs/component_timers.h"

namespace korvix_engine::startup {

void expire_component_timers(ecs::Query<model::Entity, ecs::Mut<model::Timeout>> timeouts, ecs::Res<ecs::Time> time,
                             ecs::Commands commands) {
    const ecs::Duration delta = time->delta();
    for (auto [entity, timeout] : timeouts) {
        // Advancing a timer is not a change anyone waits for.
        model::Timeout& t = timeout.bypass_change_detection();
        if (!t.timer.tick(delta).just_finished()) continue;
        if (t.on_expiry) {
            // The callback takes over completely: the entity is not despawned here afterwards.
            t.on_expiry(commands, entity);
        } else {
            commands.entity(entity).try_despawn();
        }
    }
}

}  // namespace korvix_engine::startup
