#pragma once
// The way back from the window server (update phase): moves and resizes that
// the user made flow into Position and Bounds, and a resize that did not land
// is adopted as it is. A window whose change the engine is animating carries
// the matching marker and is left alone, so the engine's own echoes change
// nothing.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "ecs/task_pool.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/display_edges.h"
#include "engine/platform/event.h"

namespace korvix_engine::intake {

using model::Entity;

// The windows the read-back systems look at (strips carry Position too).
using ReadbackWindows =
    ecs::Query<Entity, model::Window, ecs::Mut<model::Position>, ecs::Mut<model::Bounds>,
               ecs::Maybe<model::Unmanaged>, ecs::Maybe<model::RepositionMarker>, ecs::Maybe<model::ResizeMarker>,
               ecs::Maybe<ecs::Mut<model::PreferredDimensions>>, ecs::Maybe<ecs::Ref<model::LayoutPosition>>,
               ecs::Without<model::LayoutStrip>>;
using ReadbackStrips = ecs::Query<Entity, model::LayoutStrip, ecs::Mut<model::Position>>;

// For each window whose resize animation ended since the last run: a real size
// more than 1 point off is adopted (unless a display's edge held it short); a
// window that stayed wider than asked widens the rest of its column to match.
void check_resize_timeout(ecs::RemovedComponents<model::ResizeMarker> finished,
                          ecs::Query<Entity, model::Window, model::Position, ecs::Mut<model::Bounds>>
                              windows,
                          ecs::Query<Entity, model::LayoutStrip> strips, model::DisplayBounds displays,
                          ecs::Commands commands);

// WindowMoved: a window the user moved gets its new Position. A window the
// layout has just given a new place in its strip (it joined another strip or
// column in this frame) is on its way there: the frame read is older than that.
// The frames are read side by side, an application's windows in order (each
// read is a round trip to the application), then taken in event order.
void window_moved_update_frame(ecs::MessageReader<platform::Event> events, ReadbackWindows windows,
                               ecs::Query<ecs::ChildOf> parents, ecs::Res<ecs::TaskPool> pool);

// WindowResized: a window the user resized gets its new Bounds; its column
// follows the new width, and a drag of the left or top edge keeps the other
// edges where they were. The echo of the engine's own size write is taken from
// the frame read back after that write, without asking the window again. No
// resize, the engine's or another's, narrows the model where a display's edge
// held the window short: someone else's counts only along an axis whose near
// edge moved, since a display holds a window short at its far edges.
void window_resized_update_frame(ecs::MessageReader<platform::Event> events, ReadbackWindows windows,
                                 ReadbackStrips strips, ecs::Query<model::ModifierDrag> drags,
                                 model::DisplayBounds displays);

}  // namespace korvix_engine::intake
