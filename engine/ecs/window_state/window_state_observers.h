#pragma once
// Windows leave the strips and come back as their state changes:
//   window_unmanaged_trigger   Unmanaged Floating added: out of every strip, a
//                              floating frame (grid cell, or fitted into the display)
//   window_minimized_trigger   Unmanaged Minimized or Hidden added: out of its
//                              strip, remembering where; focus moves on
//   window_managed_trigger     Unmanaged removed: back into its old strip and
//                              column, or into the active strip
//   remove_despawned_window    Window removed (despawn): out of its strip
//   window_destroyed_trigger, window_title_changed_trigger,
//   window_visibility_trigger  systems reading the Event queue
// focus_after_removal hands the focus on when the focused window leaves a strip
// (the choice is layout::focus_successor).

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/layout/focus_successor.h"
#include "engine/platform/event.h"

namespace korvix_engine::window_state {

using model::Entity;
using model::LayoutStrip;

// ---- Shared queries ----------------------------------------------------------

using WindowLookup = ecs::Query<Entity, model::Window, ecs::Maybe<ecs::ChildOf>>;
using StripQuery = ecs::Query<Entity, ecs::Mut<LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>>;
using ActiveDisplays =
    ecs::Query<Entity, model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>;
using WindowFrames =
    ecs::Query<model::Position, model::Bounds, ecs::Maybe<model::RepositionMarker>, ecs::Maybe<model::ResizeMarker>>;
using Applications = ecs::Query<model::Application>;
using FocusedWindows = ecs::Query<Entity, ecs::With<model::FocusedMarker>>;
using OptionalInitializing = std::optional<ecs::Res<model::Initializing>>;
using FollowsMouse = ecs::ResMut<model::FocusFollowsMouseId>;

// Focuses the successor of `removed` in `strip` (see layout::focus_successor), with
// raise, and forgets the focus-follows-mouse window. Only the focused window
// hands its focus on: a background window that closes or hides leaves the
// focus where it is.
void focus_after_removal(Entity removed, const LayoutStrip& strip, const model::Display& display,
                         const WindowLookup& windows, const WindowFrames& frames, const FocusedWindows& focused,
                         FollowsMouse& follows_mouse, ecs::Commands& commands);

// ---- Observers -----------------------------------------------------------------

void window_unmanaged_trigger(ecs::OnAdd<model::Unmanaged> added, WindowLookup windows,
                              ecs::Query<model::Unmanaged> reasons, StripQuery strips, ActiveDisplays displays,
                              WindowFrames frames, Applications applications, ecs::Res<config::Config> config,
                              OptionalInitializing initializing, ecs::Commands commands);

void window_minimized_trigger(ecs::OnAdd<model::Unmanaged> added, WindowLookup windows,
                              ecs::Query<model::Unmanaged> reasons, StripQuery strips, ActiveDisplays displays,
                              WindowFrames frames, FocusedWindows focused, FollowsMouse follows_mouse,
                              ecs::Commands commands);

void window_managed_trigger(ecs::OnRemove<model::Unmanaged> removed, WindowLookup windows,
                            ecs::Query<model::PreviousManagedStrip> previous, StripQuery strips,
                            ActiveDisplays displays, WindowFrames frames, Applications applications,
                            ecs::Res<config::Config> config, OptionalInitializing initializing, ecs::Commands commands);

// The window outlives the position writes sent to it.
void remove_despawned_window(ecs::OnRemove<model::Window> removed, ecs::Query<ecs::Mut<LayoutStrip>> strips,
                             model::InFlightWrites in_flight);

// ---- Systems -------------------------------------------------------------------

void window_destroyed_trigger(ecs::MessageReader<platform::Event> events, WindowLookup windows,
                              Applications applications,
                              ecs::Query<LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active_strips,
                              ActiveDisplays displays, WindowFrames frames, FocusedWindows focused,
                              FollowsMouse follows_mouse, ecs::ResMut<model::FocusHistory> history,
                              ecs::Commands commands);

void window_title_changed_trigger(ecs::MessageReader<platform::Event> events, ecs::Query<model::Window> windows);

void window_visibility_trigger(ecs::MessageReader<platform::Event> events,
                               ecs::Query<model::Application, ecs::Maybe<ecs::Children>> applications,
                               ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>> windows,
                               ecs::Commands commands);

}  // namespace korvix_engine::window_state
