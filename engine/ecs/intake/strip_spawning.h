#pragma once
// The model's first displays and strips, made once at start-up:
//   spawn_initial_displays: one entity per display (ActiveDisplayMarker on the
//     active one), asked for its geometry; per Space of each display a row-0
//     strip (active: the active display's current Space) and a floating layer.
//   spawn_missing_strips: the extra virtual rows 1 … n-1 that the
//     configuration's default_workspaces asks of every Space; the Space's
//     row 0 stays its selected row.
// Both only queue entity operations.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"

namespace korvix_engine::intake {

namespace macos = platform::macos;

// Where the strips of a display start: its top-left corner moved down by the
// menu bar (the override when set) or the notch, whichever is taller.
layout::Point strip_origin(const model::Display& display);

void spawn_initial_displays(ecs::Res<model::WindowManager> window_manager, ecs::Commands commands);

void spawn_missing_strips(ecs::Res<config::Config> config,
                          ecs::Query<model::Entity, model::LayoutStrip, model::Position, ecs::ChildOf> strips,
                          ecs::Commands commands);

}  // namespace korvix_engine::intake
