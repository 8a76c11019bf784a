#pragma once
// manage_virtual_rows (update phase) carries out the row moves that
// move_virtual_workspace_bind left on windows: the window leaves the strip in
// use together with the other windows of its column and joins the target row of
// the same Space as one column (a tab group when several), the row being made
// when it does not exist. Following the window shows the target row and
// focuses the window there (its place in a row that was hidden is known at
// once, so the row shows with it in view); staying focuses its neighbour and keeps the row,
// and a row made meanwhile waits hidden. With insert_windows_mid_strip the
// column goes to the row's boundary nearest to where the window stood.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::workspaces {

using model::Entity;

using WindowGeometry = ecs::Query<model::Position, model::Bounds, ecs::Maybe<model::LayoutPosition>,
                                  ecs::Maybe<model::RepositionMarker>, ecs::Maybe<model::ResizeMarker>>;

// A window's frame where it stands or, with a move or resize under way, where it is heading.
std::optional<layout::Rect> heading_frame(const WindowGeometry& geometry, Entity window);

using MovingRows = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>,
                              ecs::Maybe<ecs::Mut<model::PreviousStripPosition>>, ecs::Maybe<ecs::Mut<model::Scrolling>>,
                              ecs::Maybe<model::Position>>;

// Rows the strip layout places (neither vertical nor fixed).
using HorizontalRows = ecs::Query<Entity, ecs::With<model::LayoutStrip>, ecs::Without<model::VerticalStrip>,
                                  ecs::Without<model::FixedProjection>>;

void manage_virtual_rows(ecs::Query<Entity, model::VirtualMoveMarker> marked, MovingRows strips,
                         ecs::Query<Entity, model::Display, ecs::Maybe<model::DockPosition>,
                                    ecs::With<model::ActiveDisplayMarker>>
                             displays,
                         WindowGeometry geometry, HorizontalRows horizontal, ecs::Res<config::Config> config,
                         ecs::Commands commands);

}  // namespace korvix_engine::workspaces
