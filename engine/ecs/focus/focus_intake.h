#pragma once
// Focus reports into the model's one focused window (FocusedMarker):
//   front_switch_trigger  an application came to the front: its focused window
//                         is queued as a WindowFocused, or retried for 2 s
//                         while the application cannot name it yet; one the
//                         engine keeps no window of (the menu-bar application
//                         itself) is noted as UnmanagedFront;
//   retry_front_switch    those retries, every frame;
//   window_focused_trigger every WindowFocused: checked against the front
//                         application, the window's tab brought to the front,
//                         its strip made active, the focus history kept, and
//                         at the end of the frame FocusedMarker moved once; a
//                         focus taken on a managed window ends UnmanagedFront.
// Each focus publishes the pass-through keys of the window's rules.

#include <optional>

#include "ecs/commands.h"
#include "ecs/hierarchy.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::focus {

namespace macos = platform::macos;

using model::Entity;

inline constexpr std::chrono::seconds kFrontSwitchRetry{2};
inline constexpr std::chrono::seconds kStrayFocusLifetime{2};

// Publishes the pass-through keys of every [windows] entry that matches the
// window, in entry order (an empty list withdraws the previous window's).
void update_passthrough_bindings(const manager::WindowApi& window, const manager::ApplicationApi& application,
                                 const config::Config& config);

void front_switch_trigger(ecs::MessageReader<platform::Event> events,
                          ecs::Query<model::BProcess, ecs::Maybe<ecs::Children>> processes,
                          ecs::Query<model::Application> applications,
                          ecs::Res<model::WindowManager> window_manager,
                          ecs::ResMut<model::FocusFollowsMouseId> follows_mouse,
                          ecs::ResMut<model::SkipReshuffle> skip_reshuffle,
                          ecs::ResMut<model::UnmanagedFront> unmanaged_front, ecs::Commands commands);

void retry_front_switch(ecs::Query<Entity, model::RetryFrontSwitch> retries,
                        ecs::Query<model::Application> applications, ecs::Commands commands);

using FocusWindows = ecs::Query<Entity, model::Window, ecs::Maybe<ecs::ChildOf>, ecs::Maybe<model::Unmanaged>>;
using FocusStrips = ecs::Query<Entity, ecs::Mut<model::LayoutStrip>, ecs::Maybe<model::ActiveWorkspaceMarker>>;

void window_focused_trigger(ecs::MessageReader<platform::Event> events, FocusWindows windows,
                            ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                            ecs::Query<model::Application> applications, FocusStrips strips,
                            ecs::Query<Entity, model::RestoreFocusMarker> restoring,
                            ecs::ResMut<model::FocusHistory> history, ecs::Res<model::SkipReshuffle> skip_reshuffle,
                            std::optional<ecs::Res<model::Initializing>> initializing,
                            ecs::Res<config::Config> config, ecs::ResMut<model::UnmanagedFront> unmanaged_front,
                            ecs::Commands commands);

}  // namespace korvix_engine::focus
