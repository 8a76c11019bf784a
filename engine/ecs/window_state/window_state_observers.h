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
// focus_after_removal picks the window that takes over the focus when the
// focused window leaves a strip.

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
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::window_state {

using model::Entity;
using model::LayoutStrip;

// ---- Pure decisions ----------------------------------------------------------

// A frame for a window that starts floating: each side at most 80 % of the
// usable area, the origin clamped into it, then moved 32 points by the first of
// (+32, +32), (+32, -32), (-32, +32), (-32, -32), (+32, 0), (-32, 0), (0, +32),
// (0, -32) that keeps it inside (edges included); unshifted when none does.
layout::Rect fit_floating_frame(layout::Rect frame, layout::Rect usable);

// Left and right edge of a column head as the layout will have it.
using HeadSpan = std::function<std::optional<std::pair<std::int32_t, std::int32_t>>(Entity)>;

// The window that takes the focus when `removed` leaves `strip`: the next (or,
// for the last, the previous) entry of its tabbed stack; nothing for a window in
// a tab group; else the column head other than `removed` whose centre is
// nearest `reference_x` (the earlier on a tie), or the first other head when no
// head's span is known.
std::optional<Entity> focus_successor(const LayoutStrip& strip, Entity removed, std::int32_t reference_x,
                                      const HeadSpan& span_of);

// Where a column for a window centred at `centre` goes: before the first head
// whose centre lies right of it, else at the end.
std::size_t insertion_by_centre(const LayoutStrip& strip, std::int32_t centre, const HeadSpan& span_of);

// ---- Shared queries ----------------------------------------------------------

using WindowLookup = ecs::Query<Entity, model::Window, ecs::Maybe<ecs::ChildOf>>;
using StripQuery = ecs::Query<Entity, ecs::Mut<LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>>;
using ActiveDisplays =
    ecs::Query<Entity, model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>;
using WindowFrames =
    ecs::Query<model::Position, model::Bounds, ecs::Maybe<model::RepositionMarker>, ecs::Maybe<model::ResizeMarker>>;
using Applications = ecs::Query<model::Application>;
using FocusedWindows = ecs::Query<Entity, ecs::With<model::FocusedMarker>>;
using OptionalConfig = std::optional<ecs::Res<config::Config>>;
using OptionalInitializing = std::optional<ecs::Res<model::Initializing>>;
using FollowsMouse = std::optional<ecs::ResMut<model::FocusFollowsMouseId>>;

// Focuses the successor of `removed` in `strip` (see focus_successor), with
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

void remove_despawned_window(ecs::OnRemove<model::Window> removed, ecs::Query<ecs::Mut<LayoutStrip>> strips);

// ---- Systems -------------------------------------------------------------------

void window_destroyed_trigger(ecs::MessageReader<platform::Event> events, WindowLookup windows,
                              Applications applications,
                              ecs::Query<LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active_strips,
                              ActiveDisplays displays, WindowFrames frames, FocusedWindows focused,
                              FollowsMouse follows_mouse, std::optional<ecs::ResMut<model::FocusHistory>> history,
                              ecs::Commands commands);

void window_title_changed_trigger(ecs::MessageReader<platform::Event> events, ecs::Query<model::Window> windows);

void window_visibility_trigger(ecs::MessageReader<platform::Event> events,
                               ecs::Query<model::Application, ecs::Maybe<ecs::Children>> applications,
                               ecs::Query<Entity, model::Window, ecs::Maybe<model::Unmanaged>> windows,
                               ecs::Commands commands);

}  // namespace korvix_engine::window_state
