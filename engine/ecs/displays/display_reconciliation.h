#pragma once
// Keeps the Display entities and their workspace strips in step with the
// displays macOS reports. debounce_display_changes (pre-update) waits until a
// burst of display events or a wake from sleep has settled, reads the display
// set once and brings the model into line:
//   a display that went away is despawned; its strips stay as orphans, without
//     a display and with a 30 s timer, until a display lists their Space again;
//   a new display gets an entity and a strip for every Space not known yet;
//   a display that stayed takes the new values, and its strips move with it;
//   every Space listed gets a strip on the display that lists it.
// An incomplete read is retried; a read without any display is never applied.
// The model only changes through queued entity operations.

#include <cstdint>
#include <optional>
#include <span>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/layout/display_timing.h"
#include "engine/platform/event.h"

namespace korvix_engine::displays {

using model::Entity;

using StripsWithDisplay = ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<ecs::ChildOf>>;
using FloatingLayers = ecs::Query<Entity, model::FloatingLayer, ecs::Maybe<ecs::ChildOf>>;
using DisplayEntities = ecs::Query<Entity, model::Display>;

// True for the events after which the display set is read again.
bool is_display_change(const platform::Event& event);

void debounce_display_changes(ecs::MessageReader<platform::Event> events, ecs::Local<layout::DisplayScanTimer> timer,
                              StripsWithDisplay strips, FloatingLayers layers, DisplayEntities displays,
                              ecs::Res<model::WindowManager> window_manager, ecs::Res<ecs::Time> time,
                              ecs::Commands commands);

// Makes every listed Space a workspace of the display: its strips (every row)
// that hang under no display or another one are moved under this one and lose
// their orphan timer, and a Space without any strip gets an empty first row at
// `top_left`. Each Space keeps one floating layer, under the display that shows it.
void attach_display_workspaces(std::span<const std::uint64_t> spaces, Entity display, layout::Point top_left,
                               const StripsWithDisplay& strips, const FloatingLayers& layers, ecs::Commands& commands);

// Places a strip on its display (see layout::relocate_strip): with the display's
// old usable top-left its origins follow the display; without one they go to
// the display's corner and its hand-set scroll offset is dropped. Then the
// strip is laid out again, and a focused window of it is brought into view.
void reposition_strip_on_display(ecs::World& world, Entity strip, std::optional<layout::Point> old_top_left,
                                 std::optional<Entity> focused);

}  // namespace korvix_engine::displays
