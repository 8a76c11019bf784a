#pragma once
// The only way systems and observers ask for a window to be focused, moved,
// resized or scrolled into view, for a strip to be laid out around a window, for
// a message to be flashed or for a strip to be created. Each operation queues
// commands on the calling system's queue; nothing happens until the framework
// applies it. None fails: an entity that is dead when the commands are applied
// is ignored.

#include <string>

#include "ecs/commands.h"
#include "ecs/entity.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"

namespace korvix_engine::model {

// FocusedMarker, then a FocusRequest at the window, so that the focus observers
// already see the marker.
void focus_entity(ecs::Commands& commands, ecs::Entity entity, bool raise);

// A new entity with a FlashMessage and a Timeout that despawns it after
// `duration` seconds (a duration that is not finite or is negative counts as 0).
void flash_message(ecs::Commands& commands, std::string message, float duration);

// ResizeMarker with the size; nothing when the width or the height is below 1.
void resize_entity(ecs::Commands& commands, ecs::Entity entity, layout::Size size);

// EnsureVisibleMarker without snap.
void ensure_visible(ecs::Commands& commands, ecs::Entity entity);
void ensure_visible_snap(ecs::Commands& commands, ecs::Entity entity, bool snap);

void reshuffle_around(ecs::Commands& commands, ecs::Entity entity);

// RepositionMarker with the origin, as given.
void reposition_entity(ecs::Commands& commands, ecs::Entity entity, layout::Point origin);

// A strip entity under the display, at `origin`, with ActiveWorkspaceMarker when
// `active`, else SelectedVirtualMarker. Its id is usable at once.
ecs::EntityCommands spawn_layout_strip(ecs::Commands& commands, layout::LayoutStrip layout_strip,
                                       layout::Point origin, ecs::Entity display_entity, bool active);

}  // namespace korvix_engine::model
