#pragma once
// Socket actions that change a strip or a window at once, inside the
// dispatcher, instead of sending a window command to the handlers. Each checks
// everything before it changes anything, takes its undo snapshot only when it
// will change something, and fails with the sentence the requester sees.

#include <optional>

#include "base/result.h"
#include "ecs/entity.h"
#include "ecs/world.h"
#include "base/json/value.h"
#include "engine/service/request_args.h"

namespace korvix_engine::service {

// resize-cross: the target window against its neighbour in its stack, across
// the strip's axis.
korvix::Status resize_cross_axis(ecs::World& world, bool grow);

// stack / unstack with a `direction`: onto (or off towards) the named side at
// once. A stack that does not fit succeeds without a change and leaves the
// notice "nothing-to-stack" or "column-full".
korvix::Status stack_towards(ecs::World& world, const korvix::json::Value& args, bool stack);

// How many windows one stacked column may hold on the active display; no
// limit without an active display.
std::optional<std::size_t> stack_row_limit(ecs::World& world);

// resize in a vertical strip: the target window's preferred height, from a
// ratio of the display or the next preset.
korvix::Status resize_in_vertical_strip(ecs::World& world, const ResizeArgs& resize);

// focus-window: any window by its id, focused and raised at once.
korvix::Status focus_window_by_id(ecs::World& world, const korvix::json::Value& args);

// move-to: the window's column to a position counted from 1 (the last when past the end).
korvix::Status move_column_to(ecs::World& world, const korvix::json::Value& args);

// center with mode "strip": the active strip centred on its display.
korvix::Status centre_active_strip(ecs::World& world);

// minimize and toggle-native-fullscreen of the target window.
korvix::Status minimise_target(ecs::World& world);
korvix::Status toggle_target_full_screen(ecs::World& world);

// The active strip's axis is vertical; the configured axis without an active strip.
bool active_axis_is_vertical(ecs::World& world);

}  // namespace korvix_engine::service
