#pragma once
// The last stage of every frame change (post-update): moves and resizes glide
// toward their RepositionMarker / ResizeMarker targets, changed positions and
// sizes are sent to the windows, and a window that did not follow its move is
// sent it again a bounded number of times. These are the only systems that move
// managed windows on screen every frame. Each call is a round trip to the
// window's application: the applications are asked side by side on the task
// pool, each one's windows in order, so a frame that moves many windows does
// not wait for them one after another.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/task_pool.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/display_edges.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/position_writes_in_flight.h"

namespace korvix_engine::arrange {

using model::Entity;

// A window the engine leaves alone: disabled by configuration, dragged by the
// user, or in native full screen. A change filter goes first among the terms,
// so an unchanged window is passed over before its other columns are read.
template <class... Terms>
using CommittableWindows = ecs::Query<Terms..., ecs::Without<model::DisabledWindow>, ecs::Without<model::ManualDrag>,
                                      ecs::Without<model::FullscreenExclusion>>;

// One step of every pending move (windows and strips): Position toward the
// RepositionMarker, the marker removed on arrival. A window whose step would
// lie mostly on a display holding neither where it started nor where it goes
// lands on its target at once.
void animate_entities(ecs::Query<Entity, ecs::Mut<model::Position>, model::RepositionMarker> moving,
                      ecs::Query<model::Bounds, ecs::With<model::Window>> sizes, model::DisplayBounds displays,
                      ecs::Res<ecs::Time> time, ecs::Res<config::Config> config, ecs::Commands commands);

// The same for sizes: Bounds toward the ResizeMarker. A resize whose Bounds
// another system changed since its last step, toward the same target, is the
// layout's to decide: it ends where the layout put it.
void animate_resize_entities(ecs::Query<Entity, ecs::Mut<model::Bounds>, model::ResizeMarker> resizing,
                             ecs::Query<Entity, ecs::Changed<model::ResizeMarker>> retargeted,
                             ecs::Res<ecs::Time> time, ecs::Res<config::Config> config, ecs::Commands commands);

// The frames the engine writes are noted (OwnFrameWritesHandle), so that their
// echoes ask for no extra frames.
using OwnWrites = std::optional<ecs::Res<model::OwnFrameWritesHandle>>;

// Sends every changed window Position to its window: the cached frames move at
// once, the writes go out on the pool after those still out, and the frame
// waits for neither.
void commit_window_position(
    CommittableWindows<ecs::Changed<model::Position>, model::Window, model::Position, ecs::Maybe<ecs::ChildOf>> moved,
    ecs::Res<ecs::TaskPool> pool, OwnWrites own_writes, model::InFlightWrites in_flight);

// The displays a window's width is measured against: the display of the strip
// that holds it, else the active one.
using StripDisplays = ecs::Query<model::LayoutStrip, ecs::ChildOf>;
using DisplayWidths = ecs::Query<Entity, model::Display, ecs::Maybe<model::ActiveDisplayMarker>>;

// Windows that moved (of those whose sizes are committed), for the size a
// display's edge held short while they stood past it.
using MovedWindowSizes = CommittableWindows<Entity, ecs::Changed<model::Position>, model::Window, model::Position,
                                            model::Bounds, ecs::Maybe<ecs::ChildOf>, ecs::With<model::WidthRatio>>;

// Every window whose size is committed, moved or not.
using SizedWindows = CommittableWindows<Entity, model::Window, model::Position, model::Bounds,
                                        ecs::Maybe<ecs::ChildOf>, ecs::With<model::WidthRatio>>;
// The strips, and whether each is scrolling (under a swipe or its glide).
using StripMotion = ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<model::Scrolling>>;

// Sends every changed window size to its window, after bringing its WidthRatio
// in step with the new width. A window whose real size is short of its model
// size because it stood past a display's edge (a parked column) is sent its
// size again, after the move, once it has moved where that shows more of it
// (layout::size_owed); not while its strip scrolls, but once the strip rests.
void commit_window_size(CommittableWindows<Entity, ecs::Changed<model::Bounds>, model::Window, model::Bounds,
                                           ecs::Mut<model::WidthRatio>, ecs::Maybe<ecs::ChildOf>>
                            resized,
                        MovedWindowSizes moved, SizedWindows sized, StripMotion strip_motion,
                        ecs::RemovedComponents<model::Scrolling> came_to_rest, StripDisplays strips,
                        DisplayWidths displays, ecs::Res<ecs::TaskPool> pool, OwnWrites own_writes,
                        model::InFlightWrites in_flight);

// Re-reads each window still to be checked and sends its position again while
// the window is elsewhere, at most as often as its counter allows.
void verify_window_position(CommittableWindows<Entity, model::Window, model::Position,
                                               ecs::Mut<model::VerifyWindowPosition>, ecs::Maybe<ecs::ChildOf>>
                                checked,
                            ecs::Res<ecs::TaskPool> pool, ecs::Commands commands, OwnWrites own_writes,
                            model::InFlightWrites in_flight);

}  // namespace korvix_engine::arrange
