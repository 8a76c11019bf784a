#pragma once
// The configuration's per-display and per-Space choices carried onto the
// strips: each strip's layout mode and axis, the fixed-layout and vertical
// markers, the windows of displays the engine leaves alone, and a window's
// size along the axis it loses when its strip turns.
//
// Runs at the end of every process_requests (also while paused) and as the
// update-phase system in the window-intake chain (not while paused). Every
// strip is looked at after the service state changed (a configuration commit
// changes it), otherwise only strips that changed since the last run.

#include "ecs/tick.h"
#include "ecs/world.h"

namespace korvix_engine::service {

struct SyncStripsWithConfig {
    void operator()(ecs::World& world);
    ecs::Tick last_run = 0;
};

}  // namespace korvix_engine::service
