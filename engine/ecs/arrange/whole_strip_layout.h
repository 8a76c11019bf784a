#pragma once
// A strip laid out anew as a whole (its axis switched back, a layout focus or
// fixed layout left, management resumed, its display changed, a desk arranged
// on it, a column closed) keeps the focused window in view. Two systems of the
// horizontal layout chain see to it, whatever the road that led there: the
// first, at the chain's head, has every window of a strip handed back to the
// chain, or of a display that changed, laid out and placed again; the second,
// once the reshuffle and keep-visible requests of the frame are queued, scrolls
// a re-laid strip whose focused window would still stand out of view.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/arrange/layout_systems.h"
#include "engine/ecs/arrange/placed_strip.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {

// Marks the strip to be laid out and placed again as a whole: its geometry is
// computed afresh and every window is placed, none keeping the frame it had
// (what the strip was last placed against says nothing of where they stand now).
void lay_out_whole_strip(ecs::World& world, layout::Entity strip);

using HorizontalStripsAnew =
    ecs::Query<layout::Entity, ecs::Mut<model::LayoutStrip>, ecs::Mut<model::Position>, ecs::Maybe<ecs::ChildOf>,
               ecs::Without<model::VerticalStrip>, ecs::Without<model::FixedProjection>>;
using ChangedDisplays = ecs::Query<layout::Entity, ecs::Changed<model::Display>>;

// Strips that a vertical or fixed layout hands back to the horizontal chain,
// the horizontal strips of a display that changed (a new menu bar or notch),
// and every horizontal strip once the configuration is reloaded or committed
// (paddings, gaps, widths), are laid out and placed as a whole.
void lay_out_whole_strips(ecs::RemovedComponents<model::VerticalStrip> no_longer_vertical,
                          ecs::RemovedComponents<model::FixedProjection> no_longer_fixed,
                          ChangedDisplays displays_changed, HorizontalStripsAnew strips,
                          ecs::Res<config::Config> config, ecs::Commands commands);

using RelaidStrips =
    ecs::Query<layout::Entity, model::LayoutStrip, model::Position, ecs::Maybe<ecs::ChildOf>,
               ecs::Maybe<ecs::Ref<model::ActiveWorkspaceMarker>>, ecs::Maybe<model::RepositionMarker>,
               ecs::Maybe<model::Scrolling>, ecs::Changed<model::LayoutStrip>, ecs::Without<model::VerticalStrip>,
               ecs::Without<model::FixedProjection>, ecs::Without<model::PreviousStripPosition>>;
using FocusedFrame =
    ecs::Query<layout::Entity, model::LayoutPosition, model::Position, model::Bounds,
               ecs::Maybe<model::RepositionMarker>, ecs::Maybe<model::ResizeMarker>, ecs::With<model::FocusedMarker>,
               ecs::With<model::Window>, ecs::Without<model::Unmanaged>>;

// A shown horizontal strip laid out again, not being swiped: when its focused
// window would stand out of view where the strip is (or is going), the strip
// scrolls as a reshuffle around that window would, from where the window stands
// now; a strip without the focused window returns to the usable top edge.
// Nothing scrolls while a window is held by the mouse: the user moves or
// sizes it, and the strip follows the hand.
void keep_focus_in_view(RelaidStrips strips, FocusedFrame focused, model::ColumnFrames columns, DisplayQuery displays,
                        ecs::Query<layout::Entity, ecs::With<model::MouseHeldMarker>> held,
                        std::optional<ecs::Res<service::ServiceState>> service, ecs::Res<config::Config> config,
                        ecs::Commands commands);

}  // namespace korvix_engine::arrange
