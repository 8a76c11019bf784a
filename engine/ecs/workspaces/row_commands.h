#pragma once
// The row commands of virtual workspaces (pre-update). Each system handles at
// most one operation of its family per frame; the next waits for the next frame.
//   switch_virtual_workspace_bind  Virtual, FocusOrVirtual, VirtualNumber,
//                                  VirtualAdd: marks the row to show, making it
//                                  first when it does not exist
//   move_virtual_workspace_bind    VirtualMove, VirtualMoveNumber: marks the
//                                  focused window with the row it goes to; a
//                                  floating window belongs to no row and stays
// The row shown flashes its number (counted from 1) unless the decorations turn
// the pop-up off.

#include "ecs/commands.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/platform/event.h"

namespace korvix_engine::workspaces {

using model::Entity;

using RowStrips = ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<model::ActiveWorkspaceMarker>>;

void switch_virtual_workspace_bind(ecs::MessageReader<platform::Event> events, ecs::Res<config::Config> config,
                                   RowStrips strips,
                                   ecs::Query<Entity, model::Display, ecs::With<model::ActiveDisplayMarker>> displays,
                                   ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused, ecs::Commands commands);

// The focused window when it is tiled (not floating, minimised or hidden).
using TiledFocusedWindow = ecs::Query<Entity, ecs::With<model::FocusedMarker>, ecs::Without<model::Unmanaged>>;

void move_virtual_workspace_bind(ecs::MessageReader<platform::Event> events, ecs::Res<config::Config> config,
                                 RowStrips strips, TiledFocusedWindow focused, ecs::Commands commands);

}  // namespace korvix_engine::workspaces
