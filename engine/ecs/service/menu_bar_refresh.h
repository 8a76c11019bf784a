#pragma once
// The status item follows the model (post-update): the current workspace row,
// the rows of the current Space, and the focused window's share of the display.

#include "ecs/commands.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::service {

void update_menu_bar(
    ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>
        active_display,
    ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active_strip,
    ecs::Query<model::LayoutStrip> strips,
    ecs::Query<model::Bounds, ecs::Maybe<model::Unmanaged>, ecs::With<model::FocusedMarker>> focused,
    ecs::Res<config::Config> config, ecs::Res<model::MenuBarHandle> menu_bar, ecs::Commands commands);

}  // namespace korvix_engine::service
