#pragma once
// Whether a window named by a socket request can take a window command: the
// handlers drop a command they cannot perform silently, so the request's
// answer must say so before the command is sent.

#include <optional>
#include <string>

#include "ecs/entity.h"
#include "ecs/world.h"
#include "engine/types/command.h"

namespace korvix_engine::service {

// None when the handler of `operation` can act on `window`; else a sentence
// for the refusal ("The window is floating.").
std::optional<std::string> target_refusal(const ecs::World& world, ecs::Entity window, const types::Operation& operation);

}  // namespace korvix_engine::service
