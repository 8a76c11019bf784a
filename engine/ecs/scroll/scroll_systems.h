#pragma once
// The gesture and scroll systems of ScrollEventsPlugin (update phase, gated by
// not_paused): vertical_swipe_gesture on its own; then, in this order,
// swipe_gesture → release_swipe → apply_spring_snap → apply_inertia →
// apply_snap_force → scrolling_integrator → apply_scrolling_constraints →
// swiping_timeout. The gestures turn input into the strip's Scrolling state;
// the physics move Scrolling.offset and write the active strip's Position.

#include <optional>

#include "ecs/commands.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/scroll/scroll_context.h"
#include "engine/ecs/scroll/swipe_input.h"
#include "engine/platform/event.h"

namespace korvix_engine::scroll {

using ActiveSwipeStrip =
    ecs::Query<layout::Entity, model::LayoutStrip, model::Position, ecs::Maybe<ecs::Mut<model::Scrolling>>,
               ecs::Maybe<model::SpringSnap>, ecs::With<model::ActiveWorkspaceMarker>>;
// The active strip under a finger swipe that is not yet springing onto a column.
using ReleasingSwipeStrips =
    ecs::Query<layout::Entity, model::LayoutStrip, ecs::Mut<model::Scrolling>, ecs::With<model::ActiveWorkspaceMarker>,
               ecs::With<model::FingerSwipe>, ecs::Without<model::SpringSnap>>;
using OptionalDock = std::optional<ecs::Res<model::DockPosition>>;

// ---- Gestures ----------------------------------------------------------------

void swipe_gesture(ecs::MessageReader<platform::InputEvent> input, ActiveSwipeStrip strips,
                   ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config, ecs::Res<ecs::Time> time,
                   ecs::Commands commands);

void release_swipe(ecs::MessageReader<platform::InputEvent> input, ReleasingSwipeStrips strips, HeadFrameQuery frames,
                   ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config,
                   ecs::Res<ecs::Time> time, ecs::Commands commands);

void swiping_timeout(ecs::Query<layout::Entity, ecs::Mut<model::Scrolling>, ecs::Maybe<model::SpringSnap>,
                                ecs::Maybe<model::FingerSwipe>>
                         strips,
                     ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active,
                     ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config,
                     ecs::Res<model::WindowManager> window_manager, ecs::Res<ecs::Time> time, ecs::Commands commands);

void vertical_swipe_gesture(ecs::MessageReader<platform::InputEvent> input,
                            ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> strips,
                            ecs::Res<config::Config> config, ecs::Res<ecs::Time> time,
                            ecs::Local<layout::VerticalSwipeTracker> tracker, ecs::Commands commands);

// Queues the virtual-row command of a vertical swipe amount as a requeued event.
void queue_vertical_swipe_command(double amount, bool direction_flag, ecs::Commands& commands);

// ---- Physics -------------------------------------------------------------------
// These systems share their names with the steps of engine/layout/scroll_physics.h
// they call; the *System aliases pick the system out of the overload set.

using SpringStrips = ecs::Query<layout::Entity, ecs::Mut<model::SpringSnap>, ecs::Maybe<ecs::Mut<model::Scrolling>>>;
void apply_spring_snap(SpringStrips strips, ecs::Res<ecs::Time> time, ecs::Commands commands);
using ApplySpringSnapSystem = void (*)(SpringStrips, ecs::Res<ecs::Time>, ecs::Commands);

using InertiaStrips = ecs::Query<ecs::Mut<model::Scrolling>, ecs::With<model::LayoutStrip>>;
void apply_inertia(InertiaStrips strips, ecs::Res<config::Config> config, ecs::Res<ecs::Time> time);
using ApplyInertiaSystem = void (*)(InertiaStrips, ecs::Res<config::Config>, ecs::Res<ecs::Time>);

using PullStrips =
    ecs::Query<model::LayoutStrip, model::Position, ecs::Mut<model::Scrolling>, ecs::Without<model::SpringSnap>>;
// Column heads as the centring pull reads them: a head without a frame counts as 0 wide.
using PullHeads = ecs::Query<model::LayoutPosition, ecs::Maybe<model::Bounds>, ecs::Maybe<model::ResizeMarker>>;
void apply_snap_force(PullStrips strips, PullHeads heads, HeadFrameQuery frames, ActiveDisplayQuery displays,
                      OptionalDock dock, ecs::Res<config::Config> config, ecs::Res<ecs::Time> time);
using ApplySnapForceSystem = void (*)(PullStrips, PullHeads, HeadFrameQuery, ActiveDisplayQuery, OptionalDock,
                                      ecs::Res<config::Config>, ecs::Res<ecs::Time>);

void scrolling_integrator(ecs::Query<model::LayoutStrip, ecs::Mut<model::Scrolling>> strips,
                          ActiveDisplayQuery displays, OptionalDock dock, ecs::Res<config::Config> config,
                          ecs::Res<ecs::Time> time);

using ConstrainedStrips = ecs::Query<layout::Entity, model::LayoutStrip, ecs::Mut<model::Position>, ecs::Mut<model::Scrolling>,
                                     ecs::With<model::ActiveWorkspaceMarker>>;
void apply_scrolling_constraints(ConstrainedStrips strips, HeadFrameQuery frames, ActiveDisplayQuery displays,
                                 OptionalDock dock, ecs::Res<config::Config> config, ecs::Commands commands);
using ApplyScrollingConstraintsSystem = void (*)(ConstrainedStrips, HeadFrameQuery, ActiveDisplayQuery, OptionalDock,
                                                 ecs::Res<config::Config>, ecs::Commands);

}  // namespace korvix_engine::scroll
