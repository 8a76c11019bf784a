#pragma once
// Strips whose display went away. debounce_display_changes leaves each one
// without a display and with a 30 s orphan timer; find_orphaned_workspaces
// (pre-update, once a second) settles them by the first rule that applies
// (layout::orphan_rule): an empty row other than a Space's first goes, a strip
// that has a display again loses its timer, a strip whose timer ran out has its
// windows rescued, and any other moves under the first display that lists its
// Space now. When the timer runs out the strip's windows float on a live
// display and the strip goes, whether or not the once-a-second run saw it first.

#include <chrono>
#include <string>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::displays {

using model::Entity;

// How long a strip whose display went away waits for its Space to show up again.
inline constexpr std::chrono::seconds kOrphanTimeout{30};

// The orphan timer of a strip: its message, and the rescue when it runs out.
model::Timeout orphan_timeout(const model::LayoutStrip& strip);

// Takes every window out of the strip and lets it float where a live display
// shows it: a window left on no display moves into the active one.
void rescue_strip_windows(ecs::World& world, Entity strip);

// The columns of a strip for log lines: "[3v1, 4v1 5v1]", a column's windows
// separated by spaces.
std::string describe_columns(const model::LayoutStrip& strip);

using Orphans = ecs::Query<Entity, model::LayoutStrip, model::Timeout, ecs::Maybe<ecs::ChildOf>>;

void find_orphaned_workspaces(Orphans orphans, ecs::Query<Entity, model::Display> displays,
                              ecs::Query<Entity, model::FloatingLayer, ecs::Maybe<ecs::ChildOf>> layers,
                              ecs::Res<model::WindowManager> window_manager, ecs::MessageWriter<platform::Event> events,
                              ecs::Commands commands);

}  // namespace korvix_engine::displays
