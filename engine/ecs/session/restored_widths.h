#pragma once
// apply_restored_widths: gives windows the column widths the session restore
// left them (RestoredWidth), once, through the desk width operation.

#include "ecs/commands.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"

namespace korvix_engine::session {

void apply_restored_widths(ecs::Query<model::Entity, model::RestoredWidth> restored,
                           ecs::Query<model::LayoutStrip> strips, ecs::Commands commands);

}  // namespace korvix_engine::session
