#pragma once
// The one focused window (FocusedMarker) and what follows when focus lands:
//   maintain_focus_singleton         the marker leaves every other window; the
//                                    pointer's pending focus is settled
//   maintain_verify_focus_singleton  only the newest focus request is verified
//   virtual_strip_activated          the window's strip becomes the active one
//   focus_gained_trigger             the window is shown undimmed
// and focused_window, the window a command acts on.

#include <optional>

#include "ecs/commands.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "ecs/world.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::service {
struct ServiceState;
}

namespace korvix_engine::focus {

using model::Entity;

// The window the frame's commands act on: the socket request's target while one
// is set, else the focused window; none when there is neither.
std::optional<Entity> focused_window(ecs::World& world);

void maintain_focus_singleton(ecs::OnAdd<model::FocusedMarker> added,
                              ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused,
                              ecs::ResMut<model::SkipReshuffle> skip_reshuffle,
                              ecs::ResMut<model::FocusFollowsMouseId> focus_follows_mouse_id, ecs::Commands commands);

void maintain_verify_focus_singleton(ecs::OnAdd<model::VerifyFocus> added,
                                     ecs::Query<Entity, ecs::With<model::VerifyFocus>> verifying,
                                     ecs::Commands commands);

void virtual_strip_activated(ecs::OnAdd<model::FocusedMarker> added,
                             ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<model::ActiveWorkspaceMarker>> strips,
                             ecs::Commands commands);

// Brings the newly focused window back to full brightness when inactive
// windows are dimmed (not while window management is paused).
void focus_gained_trigger(ecs::OnAdd<model::FocusedMarker> added,
                          ecs::Res<service::ServiceState> service, ecs::Query<Entity, model::Window> windows,
                          ecs::Res<config::Config> config, ecs::Res<model::DarkMode> dark,
                          ecs::Res<model::WindowManager> window_manager);

}  // namespace korvix_engine::focus
