#pragma once
// The undo history in the model: a snapshot of the arrangement is pushed
// before a step that changes the layout, so the step can be undone.

#include "ecs/world.h"

namespace korvix_engine::service {

// Records the arrangement now in the undo history. Until the history exists,
// nothing is recorded.
void push_undo_snapshot(ecs::World& world);

}  // namespace korvix_engine::service
