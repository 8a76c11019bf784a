#pragma once
// Scrolling a horizontal strip so that a marked window shows: the reshuffle
// (smallest move, centring mode, a command's manual offset, the tolerated
// hidden share) and the plain keep-visible. Both move the strip, never the
// window; the positioning systems then place its windows again.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/layout_systems.h"
#include "engine/ecs/model/strip_lookups.h"

namespace korvix_engine::arrange {

// Horizontal strips a reshuffle or keep-visible may move. A parked virtual row
// (PreviousStripPosition) is left alone: moving it would pull a hidden row onto
// the display.
using ScrollableStrips =
    ecs::Query<layout::Entity, model::LayoutStrip, model::Position, ecs::Maybe<ecs::ChildOf>,
               ecs::Maybe<ecs::Ref<model::ActiveWorkspaceMarker>>, ecs::Maybe<model::RepositionMarker>,
               ecs::Maybe<model::ManualStripOffset>, ecs::Without<model::VerticalStrip>,
               ecs::Without<model::FixedProjection>, ecs::Without<model::PreviousStripPosition>>;
// A window's frame with its pending move and resize targets.
using WindowFrames = ecs::Query<model::Position, model::Bounds, ecs::Maybe<model::RepositionMarker>,
                                ecs::Maybe<model::ResizeMarker>, ecs::With<model::Window>>;

// The configuration's centring mode, swipe and hidden-share settings, as a reshuffle reads them.
layout::ReshuffleOptions reshuffle_options(const config::Config& config);

// Where the strip is, or is already going.
layout::Point strip_offset(const model::Position& position, const model::RepositionMarker* pending);

// A window's frame as it will be once its pending move and resize are done.
struct EffectiveFrame {
    layout::Point origin;
    layout::Size size;
};
EffectiveFrame effective_frame(const model::Position& position, const model::Bounds& bounds,
                               const model::RepositionMarker* moving, const model::ResizeMarker* resizing);

// Everything reshuffle_strip_for reads besides the window itself.
struct ReshuffleContext {
    const ScrollableStrips& strips;
    const WindowFrames& frames;
    const model::ColumnFrames& columns;
    const DisplayQuery& displays;
    const config::Config& config;
    ecs::Commands& commands;
};

// The body of reshuffle_layout_strip for one marked window.
void reshuffle_strip_for(const ReshuffleContext& context, layout::Entity window, model::LayoutPosition layout_position);

using ReshuffleMarked =
    ecs::Query<layout::Entity, ecs::Maybe<model::LayoutPosition>, ecs::With<model::ReshuffleAroundMarker>>;

void reshuffle_layout_strip(ReshuffleMarked marked, ScrollableStrips strips, WindowFrames frames,
                            model::ColumnFrames columns, DisplayQuery displays, ecs::Res<config::Config> config, ecs::Commands commands);

using EnsureVisibleMarked = ecs::Query<layout::Entity, model::EnsureVisibleMarker, ecs::Maybe<model::LayoutPosition>>;
using ScrollableStripPositions = ecs::Query<ecs::Mut<model::Position>, ecs::With<model::LayoutStrip>>;

void ensure_visible_in_strip(EnsureVisibleMarked marked, ScrollableStrips strips, WindowFrames frames,
                             ScrollableStripPositions strip_positions, DisplayQuery displays,
                             ecs::Res<config::Config> config, ecs::Commands commands);

}  // namespace korvix_engine::arrange
