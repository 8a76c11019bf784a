/*
 * Spawns the timer entity through the command buffer, so it takes effect when those commands are
 * applied.
 */
#include "engine/commands/delayed_entity_command.h"

#include "engine/ecs/model/components.h"

namespace korvix_engine::commands {

void queue_delayed_entity_command(ecs::Entity entity, ecs::Commands& commands) {
    commands.spawn(model::Timeout(kDelayedCommandDelay), DelayedEntityCommand{entity});
}

}  // namespace korvix_engine::commands
