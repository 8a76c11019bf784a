#include "engine/ecs/service/undo_snapshots.h"

namespace korvix_engine::service {

void push_undo_snapshot(ecs::World&) {}

}  // namespace korvix_engine::service
