#pragma once
// What the command handlers and the focus observers read of strips and
// windows in the model: the strip holding a window and the strip in use, column extents and a strip's far edge from the
// windows' frames, a command's manual strip offset, floating windows on
// screen and the nearest of them in a direction, a focus with a short
// verification, and bringing a focused tab to the front of its tabbed stack.
// The maths is in engine/layout; these only fetch and queue.

#include <cstdint>
#include <optional>
#include <vector>

#include "ecs/commands.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/layout/reshuffle.h"
#include "engine/types/command.h"

namespace korvix_engine::manager {
class WindowManagerApi;
}

namespace korvix_engine::model {

using model::Entity;

// The first strip (in query order) whose columns hold the window.
std::optional<layout::Entity> strip_holding(ecs::World& world, layout::Entity window);

// The strip in use: the one carrying ActiveWorkspaceMarker.
std::optional<layout::Entity> active_strip(ecs::World& world);

// Whether two strips are rows of different Spaces of one display. No frame
// takes a window from one to the other: a Mac keeps a window on its Space
// while it moves about the display (only a move onto another display brings it
// to the Space shown there), so the engine cannot carry it across.
bool on_other_spaces_of_one_display(const ecs::World& world, layout::Entity strip, layout::Entity other);

// A window's frame with its place in the strip and its pending resize.
using ColumnFrames =
    ecs::Query<model::Position, model::Bounds, ecs::Maybe<model::LayoutPosition>, ecs::Maybe<model::ResizeMarker>>;

// (head, extent) of every column whose head has a frame; the extent is the
// pending resize width when there is one.
std::vector<layout::ColumnExtent> column_widths(const layout::LayoutStrip& strip, const ColumnFrames& frames);

// Records the strip's column extents as its manual offset, so the reshuffle
// keeps a snap or centre command's placement while the columns stay as they are.
void queue_strip_widths(layout::Entity strip_entity, const layout::LayoutStrip& strip, const ColumnFrames& frames,
                        ecs::Commands& commands);

// The right edge of the last column, relative to the strip's origin: its
// head's place in the strip plus its extent. None for an empty strip or a head
// without a frame.
std::optional<std::int32_t> strip_far_edge(const layout::LayoutStrip& strip, const ColumnFrames& frames);

using CandidateWindows = ecs::Query<layout::Entity, model::Window, ecs::Maybe<model::Unmanaged>, ecs::Maybe<model::Position>,
                                    ecs::Maybe<model::Bounds>>;

// Floating windows of the Space whose frame overlaps the rectangle, in query
// order; empty when the window server cannot list the Space.
std::vector<layout::Entity> onscreen_window_candidates(const CandidateWindows& windows, manager::WindowManagerApi& window_manager,
                                               std::uint64_t space, const layout::Rect& rect);

// The floating window nearest to the window whose centre lies in the direction.
std::optional<layout::Entity> nearest_window_in_direction(types::Direction direction, layout::Entity window,
                                                  const CandidateWindows& windows,
                                                  manager::WindowManagerApi& window_manager, std::uint64_t space,
                                                  const layout::Rect& rect);

// How long a focus request is watched for being refused.
inline constexpr double kVerifyFocusSeconds = 0.3;

// Focuses and raises the window; unless it is `excluded`, its focus is verified
// for a short time (VerifyFocus with a Timeout that takes both away).
void focus_with_timeout(layout::Entity window, std::optional<layout::Entity> excluded, ecs::Commands& commands);

// Re-sends of a frame allowed after it was written.
inline constexpr std::uint8_t kVerifyAttempts = 3;

using TabWindowPositions = ecs::Query<ecs::Mut<model::Position>, ecs::With<model::Window>>;

// For a window of a tabbed stack: every window of its column is marked moved
// (so its frame is sent and verified again), the window becomes the front tab
// and its strip is laid out around it. Nothing for any other window.
void refresh_tabbed_stack(layout::Entity window, const ecs::Query<model::LayoutStrip>& strips, TabWindowPositions& windows,
                          ecs::Commands& commands);

// The focus observers' body: refresh_tabbed_stack for the window asked to be
// focused, and for the window that gained the focus.
void refresh_tabs_on_focus_request(ecs::Trigger<model::FocusRequest> request, ecs::Query<model::LayoutStrip> strips,
                                   TabWindowPositions windows, ecs::Commands commands);
void refresh_tabs_on_focus_gained(ecs::OnAdd<model::FocusedMarker> gained, ecs::Query<model::LayoutStrip> strips,
                                  TabWindowPositions windows, ecs::Commands commands);

}  // namespace korvix_engine::model
