#pragma once
// A short-lived timer entity that names a window, for a command that has to
// act on it again a moment later (after moving it to the next display).

#include <chrono>

#include "ecs/commands.h"
#include "ecs/entity.h"

namespace korvix_engine::commands {

inline constexpr auto kDelayedCommandDelay = std::chrono::milliseconds(150);

// The window a delayed command is for; on the timer entity.
struct DelayedEntityCommand {
    ecs::Entity entity;
};

// Queues a new entity holding a 150 ms Timeout and the window it refers to;
// the component timers despawn it once the time has run.
void queue_delayed_entity_command(ecs::Entity entity, ecs::Commands& commands);

}  // namespace korvix_engine::commands
