#pragma once
// What follows a focus change in the post-update phase:
//   autocenter_window_on_focus  the active strip scrolls to the newly focused
//                               window, first centring it on the display when
//                               the centring mode asks for it
//   mouse_follows_focus         the pointer jumps to the middle of the window's
//                               visible part, when mouse_follows_focus is on
// Both stand back when the pointer caused the focus (skip_reshuffle).

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/strip_lookups.h"

namespace korvix_engine::focus {

using model::Entity;

using FocusGained = ecs::Query<Entity, ecs::Added<model::FocusedMarker>>;
using FocusWindowFrames = ecs::Query<model::Window, ecs::Maybe<model::Unmanaged>, ecs::Maybe<model::Position>,
                                     ecs::Maybe<model::Bounds>, ecs::Maybe<model::RepositionMarker>,
                                     ecs::Maybe<model::ResizeMarker>, ecs::Maybe<model::LayoutPosition>>;
using Restoring = ecs::Query<model::RestoreFocusMarker>;

// The active strip is centred on on its own display: the active display
// follows only once the system reports the change (focus handed over to the
// display beside makes that display's strip the active one at once).
void autocenter_window_on_focus(FocusGained gained,
                                ecs::Query<model::LayoutStrip, ecs::Maybe<ecs::ChildOf>,
                                           ecs::With<model::ActiveWorkspaceMarker>>
                                    active_strips,
                                ecs::Query<model::Display, ecs::With<model::ActiveDisplayMarker>> active_displays,
                                ecs::Query<model::Display> displays,
                                Restoring restoring, std::optional<ecs::Res<model::Initializing>> initializing,
                                ecs::Res<model::SkipReshuffle> skip_reshuffle,
                                ecs::Query<Entity, ecs::With<model::MouseHeldMarker>> held, ecs::Res<config::Config> config,
                                model::ColumnFrames frames, FocusWindowFrames windows, ecs::Commands commands);

using FollowStrips = ecs::Query<model::LayoutStrip, ecs::Maybe<model::Position>, ecs::Maybe<model::RepositionMarker>,
                                ecs::Maybe<ecs::ChildOf>>;

void mouse_follows_focus(FocusGained gained,
                         ecs::Query<model::Scrolling, ecs::With<model::LayoutStrip>,
                                    ecs::With<model::ActiveWorkspaceMarker>>
                             active_scrolling,
                         ecs::Res<model::SkipReshuffle> skip_reshuffle,
                         ecs::Res<model::FocusFollowsMouseId> focus_follows_mouse_id, ecs::Res<config::Config> config,
                         FocusWindowFrames windows, FollowStrips strips, ecs::Query<model::Display> displays,
                         Restoring restoring, model::ColumnFrames frames,
                         ecs::Res<model::WindowManager> window_manager);

}  // namespace korvix_engine::focus
