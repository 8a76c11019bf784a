#pragma once
// The horizontal layout chain's own systems: a moved or resized window marks
// its strip changed, a changed strip gets strip-relative places and sizes for
// its windows, a scrolled strip marks its windows, and marked windows get a
// screen position (parked as a sliver when outside the display), set at once
// or animated. They write components only when a value really changes, so a
// layout settles instead of waking itself every frame.

#include <optional>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/commands.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/arrange/placed_strip.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::arrange {

using model::Entity;

// Displays with their Dock, for the usable rectangle.
using DisplayQuery = ecs::Query<model::Display, ecs::Maybe<model::DockPosition>>;

// The usable rectangle of the display a strip is a child of; none when the
// strip has no parent or the parent is not a display.
std::optional<layout::Rect> strip_usable_rect(const ecs::ChildOf* parent, const DisplayQuery& displays,
                                      const config::Config& config);

// The change filter comes first among the terms: it rules out an unchanged
// entity before the other columns are looked at.
using MovedWindows = ecs::Query<layout::Entity, ecs::Changed<model::Position>, ecs::With<model::Window>>;
using ResizedWindows = ecs::Query<layout::Entity, ecs::Changed<model::Bounds>, ecs::With<model::Window>>;
using SizedStrips = ecs::Query<ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::VerticalStrip>,
                               ecs::Maybe<model::FixedProjection>>;

// A window changed size: its strip (any mode, any axis) is laid out again. A
// window that only moved does so for a vertical or fixed strip alone: a
// horizontal strip's geometry reads sizes, never positions, so laying it out
// again on every move (each frame of a scroll) would change nothing.
void layout_sizes_changed(MovedWindows moved, ResizedWindows resized, SizedStrips strips);

using ChangedHorizontalStrips =
    ecs::Query<model::LayoutStrip, ecs::Maybe<ecs::ChildOf>, ecs::Changed<model::LayoutStrip>,
               ecs::Without<model::VerticalStrip>, ecs::Without<model::FixedProjection>>;
using WindowPlaces = ecs::Query<model::Position, ecs::Mut<model::Bounds>, ecs::Maybe<ecs::Mut<model::LayoutPosition>>,
                                ecs::With<model::Window>, ecs::Without<model::LayoutStrip>>;

// Strip-relative places and sizes of the windows of every changed horizontal strip;
// windows of a tabbed stack leave room for the tab bar.
void layout_strip_changed(ChangedHorizontalStrips strips, WindowPlaces windows, DisplayQuery displays,
                          ecs::Res<config::Config> config, ecs::Commands commands);

using ScrolledStrips =
    ecs::Query<layout::Entity, model::LayoutStrip, model::Position, ecs::Maybe<ecs::ChildOf>,
               ecs::Maybe<model::Scrolling>, ecs::Maybe<model::VerticalStrip>, ecs::Maybe<model::FixedProjection>,
               ecs::Maybe<ecs::Mut<PlacedStrip>>, ecs::Changed<model::Position>>;
using WindowLayoutPositions =
    ecs::Query<ecs::Mut<model::LayoutPosition>, ecs::Maybe<model::Bounds>, ecs::Maybe<model::Window>,
               ecs::Maybe<model::RepositionMarker>, ecs::With<model::Window>, ecs::Without<model::LayoutStrip>>;

using GlidingWindows = ecs::Query<layout::Entity, ecs::With<model::RepositionMarker>, ecs::With<model::Window>>;

// A strip's offset changed: its windows are marked to be placed again. When
// only the horizontal offset changed since the last placement (PlacedStrip),
// a window parked beyond the same edge before and after, with no move of its
// own under way, keeps its frame and is left unmarked; anything else marks all.
// The columns the move can reach are found by bisection, so a scroll step
// costs what it moves, not what the strip holds.
void position_layout_strips(ScrolledStrips strips, WindowLayoutPositions windows, GlidingWindows gliding,
                            ecs::Query<model::SnapStripMarker> snaps, DisplayQuery displays,
                            ecs::Res<config::Config> config, ecs::Commands commands);

using MarkedWindows = ecs::Query<layout::Entity, ecs::Changed<model::LayoutPosition>, model::LayoutPosition,
                                 model::Window, ecs::Mut<model::Position>, ecs::Mut<model::Bounds>,
                                 ecs::Maybe<model::RepositionMarker>, ecs::Without<model::LayoutStrip>>;
using PlacedStrips = ecs::Query<layout::Entity, model::LayoutStrip, model::Position, ecs::Maybe<ecs::ChildOf>,
                                ecs::Maybe<model::Scrolling>, ecs::Without<model::VerticalStrip>,
                                ecs::Without<model::FixedProjection>>;

// Screen positions of the windows whose strip-relative place was marked. A
// window already at its place stays there: a glide it was on toward an older
// place ends (it may pass the new place on the way, as its strip moves on).
void position_layout_windows(MarkedWindows windows, PlacedStrips strips, ecs::Query<model::SnapStripMarker> snaps,
                             DisplayQuery displays, ecs::Res<config::Config> config, ecs::Commands commands);

}  // namespace korvix_engine::arrange
