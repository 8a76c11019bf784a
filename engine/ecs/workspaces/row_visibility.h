#pragma once
// show_active_workspace (update phase): a Space shows one row at a time. When a
// strip has just become the strip in use, the other rows of its Space are
// parked 10 points inside the display's lower-right corner (the layout then
// moves their windows off the display), each remembering where it stood and
// which window to focus; the strip in use, when it was parked, comes back to
// where it stood, moved only as far as the window it focuses (the focused
// one, else the one it remembers) needs to be inside the usable area, and its
// remembered window is focused again. Rows jump, or
// glide with virtual_workspace_animations.

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/workspaces/row_moves.h"

namespace korvix_engine::workspaces {

using model::Entity;

// How long a row shown without animation keeps its windows from gliding, and
// how long focus being restored by a row switch is left alone.
inline constexpr std::chrono::milliseconds kSnapStripTime{500};
inline constexpr std::chrono::seconds kRestoreFocusTime{2};

using ShownRows = ecs::Query<Entity, model::LayoutStrip, ecs::Mut<model::Position>,
                             ecs::Maybe<model::PreviousStripPosition>, ecs::Maybe<model::RepositionMarker>>;

void show_active_workspace(ecs::Query<Entity, ecs::Added<model::ActiveWorkspaceMarker>, ecs::With<model::LayoutStrip>> shown,
                           ShownRows strips,
                           ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>
                               displays,
                           ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused, WindowGeometry geometry,
                           ecs::Res<config::Config> config, ecs::Commands commands);

}  // namespace korvix_engine::workspaces
