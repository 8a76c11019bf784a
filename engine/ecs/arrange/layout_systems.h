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
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::service {
struct ServiceState;
}

namespace korvix_engine::arrange {

using model::Entity;

// Displays with their Dock, for the usable rectangle.
using DisplayQuery = ecs::Query<model::Display, ecs::Maybe<model::DockPosition>>;

// The usable rectangle of the display a strip is a child of; none when the
// strip has no parent or the parent is not a display.
std::optional<layout::Rect> strip_usable_rect(const ecs::ChildOf* parent, const DisplayQuery& displays,
                                      const config::Config& config);

using MovedWindows = ecs::Query<layout::Entity, ecs::With<model::Window>, ecs::Changed<model::Position>>;
using ResizedWindows = ecs::Query<layout::Entity, ecs::With<model::Window>, ecs::Changed<model::Bounds>>;

// A window moved or changed size: its strip (any mode, any axis) is laid out again.
void layout_sizes_changed(MovedWindows moved, ResizedWindows resized, ecs::Query<ecs::Mut<model::LayoutStrip>> strips);

using ChangedHorizontalStrips =
    ecs::Query<model::LayoutStrip, ecs::Maybe<ecs::ChildOf>, ecs::Changed<model::LayoutStrip>,
               ecs::Without<model::VerticalStrip>, ecs::Without<model::FixedProjection>>;
using WindowPlaces = ecs::Query<model::Position, ecs::Mut<model::Bounds>, ecs::Maybe<ecs::Mut<model::LayoutPosition>>,
                                ecs::With<model::Window>, ecs::Without<model::LayoutStrip>>;

// Strip-relative places and sizes of the windows of every changed horizontal strip.
void layout_strip_changed(ChangedHorizontalStrips strips, WindowPlaces windows, DisplayQuery displays,
                          ecs::Res<config::Config> config, std::optional<ecs::Res<service::ServiceState>> service,
                          ecs::Commands commands);

using ScrolledStrips = ecs::Query<model::LayoutStrip, ecs::Changed<model::Position>>;
using WindowLayoutPositions =
    ecs::Query<ecs::Mut<model::LayoutPosition>, ecs::With<model::Window>, ecs::Without<model::LayoutStrip>>;

// A strip's offset changed: every window of it is placed again.
void position_layout_strips(ScrolledStrips strips, WindowLayoutPositions windows);

using MarkedWindows = ecs::Query<layout::Entity, model::LayoutPosition, model::Window, ecs::Mut<model::Position>,
                                 ecs::Mut<model::Bounds>, ecs::Changed<model::LayoutPosition>,
                                 ecs::Without<model::LayoutStrip>>;
using PlacedStrips = ecs::Query<layout::Entity, model::LayoutStrip, model::Position, ecs::Maybe<ecs::ChildOf>,
                                ecs::Maybe<model::Scrolling>, ecs::Without<model::VerticalStrip>,
                                ecs::Without<model::FixedProjection>>;

// Screen positions of the windows whose strip-relative place was marked.
void position_layout_windows(MarkedWindows windows, PlacedStrips strips, ecs::Query<model::SnapStripMarker> snaps,
                             DisplayQuery displays, ecs::Res<config::Config> config, ecs::Commands commands);

}  // namespace korvix_engine::arrange
