#pragma once
// The pointer's buttons (update phase, reading InputEvent):
//   mouse_down_handler   a press over a known window: the window may be dragged
//                        by hand (ManualDrag), the active strip stops gliding,
//                        and the window is held (MouseHeldMarker, 5 s)
//   mouse_up_handler     a release: hand-dragged windows settle, then the held
//                        window's strip is laid out around it
//   hold_while_dragging  each movement with the button down restarts the hold,
//                        so a slow drag is settled at its release, not halfway
//   release_held_window  drags whose release never came settle once no window
//                        is held any more

#include <optional>

#include "ecs/commands.h"
#include "ecs/messages.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::pointer {

using model::Entity;

inline constexpr std::chrono::seconds kPressHold{5};

using PointerWindows = ecs::Query<Entity, model::Window>;
using GlidingStrips = ecs::Query<Entity, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>,
                                 ecs::With<model::Scrolling>>;

void mouse_down_handler(ecs::MessageReader<platform::InputEvent> input,
                        ecs::Res<model::WindowManager> window_manager, PointerWindows windows,
                        GlidingStrips gliding, ecs::Query<Entity, ecs::With<model::MouseHeldMarker>> held,
                        ecs::Res<config::Config> config, ecs::Commands commands);

void mouse_up_handler(ecs::MessageReader<platform::InputEvent> input,
                      ecs::Query<Entity, model::MouseHeldMarker> held, ecs::Commands commands);

void hold_while_dragging(ecs::MessageReader<platform::InputEvent> input,
                         ecs::Query<ecs::Mut<model::Timeout>, ecs::With<model::MouseHeldMarker>> holds);

void release_held_window(ecs::Query<Entity, ecs::With<model::MouseHeldMarker>> held,
                         ecs::Query<Entity, ecs::With<model::ManualDrag>> dragged, ecs::Commands commands);

// The window the window server finds under the point, as the model knows it.
std::optional<Entity> window_at(manager::WindowManagerApi& window_manager, const PointerWindows& windows,
                                layout::Point point);

}  // namespace korvix_engine::pointer
