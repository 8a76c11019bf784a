#pragma once
// focus_follows_mouse_handler (update phase, reading InputEvent): with the
// focus_follows_mouse option on, the window the pointer moves onto is focused,
// without raising it and without scrolling its strip (skip_reshuffle). The
// window server's hit test is made at most every 50 ms and not while the
// pointer is plainly inside the focused window; the bottom-right corner of a
// display and a held resize chord leave focus alone.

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
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::pointer {

using model::Entity;

inline constexpr std::chrono::milliseconds kHitTestThrottle{50};

// When the last hit test was made, on the frame clock.
struct LastLookup {
    std::optional<ecs::Duration> at;
};

using DisplaysWithDock = ecs::Query<model::Display, ecs::Maybe<model::DockPosition>>;

void focus_follows_mouse_handler(ecs::MessageReader<platform::InputEvent> input, ecs::Res<config::Config> config,
                                 ecs::ResMut<model::SkipReshuffle> skip_reshuffle,
                                 ecs::ResMut<model::FocusFollowsMouseId> focus_follows_mouse_id,
                                 ecs::Res<model::WindowManager> window_manager,
                                 ecs::Query<Entity, model::Window> windows,
                                 ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                                 DisplaysWithDock displays, ecs::Res<ecs::Time> time,
                                 ecs::Local<LastLookup> last_lookup, ecs::Commands commands);

}  // namespace korvix_engine::pointer
