#pragma once
// Two pointer features driven by options of a hand-written configuration:
//   mouse_moved_handler   while the mouse_resize_modifier chord is held,
//                         sideways pointer movement widens or narrows the
//                         window under the pointer, five points per point
//   mouse_motion_tracker  with horizontal_mouse_warp set, a pointer touching
//                         the side edge of its display jumps to the display
//                         above or below it

#include <cstdint>
#include <optional>

#include "ecs/commands.h"
#include "ecs/local.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::pointer {

using model::Entity;

inline constexpr std::int32_t kResizeGain = 5;

// One hold of the resize chord.
struct MouseResizeState {
    bool active = false;
    layout::Point last;
    std::optional<platform::macos::WindowId> window;  // found once per hold
};

using ActiveStripPosition = ecs::Query<Entity, model::LayoutStrip, model::Position,
                                       ecs::With<model::ActiveWorkspaceMarker>>;

void mouse_moved_handler(ecs::MessageReader<platform::InputEvent> input, ecs::Res<config::Config> config,
                         ecs::Res<model::WindowManager> window_manager,
                         ecs::Query<Entity, model::Window, ecs::Maybe<model::Position>> windows,
                         ActiveStripPosition active, ecs::Local<MouseResizeState> state, ecs::Commands commands);

// The last pointer position seen and when.
struct WarpSample {
    layout::Point point;
    std::optional<ecs::Duration> at;
};

// Reads one MouseMoved after another and stops at the first that does not warp,
// leaving the rest for its next runs.
void mouse_motion_tracker(ecs::MessageReader<platform::InputEvent> input, ecs::Res<config::Config> config,
                          ecs::Res<model::WindowManager> window_manager,
                          ecs::Query<model::Display> displays, ecs::Res<ecs::Time> time,
                          ecs::Local<WarpSample> sample);

}  // namespace korvix_engine::pointer
