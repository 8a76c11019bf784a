#pragma once
// Small observers that keep side state in step with window and display entities:
//   requeue_stray_focus      a window appears: focus reports that came before it
//                            are put back on the Event queue
//   dim_unfocused_window     a tiled window of the active strip loses the focus: dimmed
//   raise_window_trigger     RaiseFloatingWindows: raise a window (and first the
//                            visible windows of the active strip) without focus
//   forward_event_trigger    RequeueEvent: the event goes back on the Event queue
//   refresh_display_insets   DisplayGeometryChanged: notch, Dock and menu-bar
//                            override of a display, read from its screen
//   focus_window_trigger     FocusRequest: the operating system focuses the window
// None of the dimming, raising and focusing happens while management is paused;
// raising and focusing wait for position writes in flight, so each application
// answers the engine's calls in order.

#include <cstdint>
#include <optional>
#include <span>

#include "ecs/commands.h"
#include "ecs/messages.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/window_state/window_state_observers.h"
#include "engine/platform/event.h"
#include "engine/platform/macos/display_port.h"

namespace korvix_engine::service {
struct ServiceState;
}

namespace korvix_engine::window_state {

using ActiveStrips = ecs::Query<LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>>;

// ---- Observers -----------------------------------------------------------------

void requeue_stray_focus(ecs::OnAdd<model::Window> added, ecs::Query<model::Window> windows,
                         ecs::Query<Entity, model::StrayFocusEvent> strays, ecs::Commands commands);

void dim_unfocused_window(ecs::OnRemove<model::FocusedMarker> removed, ecs::Res<service::ServiceState> service,
                          ecs::Query<model::Window, ecs::Maybe<model::Unmanaged>> windows, ActiveStrips active_strips,
                          ecs::Res<model::DarkMode> dark, ecs::Res<config::Config> config,
                          ecs::Res<model::WindowManager> window_manager);

void raise_window_trigger(ecs::Trigger<model::RaiseFloatingWindows> request, ecs::Res<service::ServiceState> service,
                          ecs::Res<config::Config> config, ecs::Query<Entity, model::Window> windows,
                          ActiveStrips active_strips, ActiveDisplays displays,
                          ecs::Query<model::Position, model::Bounds> frames,
                          model::InFlightWrites in_flight);

void forward_event_trigger(ecs::Trigger<model::RequeueEvent> request, ecs::MessageWriter<platform::Event> events);

// The start-up displays are refreshed before the configuration arrives.
void refresh_display_insets(ecs::Trigger<model::DisplayGeometryChanged> refresh,
                            ecs::Query<Entity, ecs::Mut<model::Display>, ecs::Maybe<model::DockPosition>> displays,
                            ecs::Res<model::PlatformHandle> platform,
                            std::optional<ecs::Res<config::Config>> config, ecs::Commands commands);

// The display part of refresh_display_insets, given the screens.
void apply_screen_insets(Entity entity, ecs::Mut<model::Display>& display, const model::DockPosition* current_dock,
                         std::span<const platform::macos::ScreenInfo> screens, const config::Config* config,
                         ecs::Commands& commands);

void focus_window_trigger(ecs::Trigger<model::FocusRequest> request, ecs::Res<service::ServiceState> service,
                          ecs::Query<Entity, ecs::With<model::VerifyFocus>> verifying, WindowLookup windows,
                          Applications applications, FocusedWindows focused, ecs::Commands commands,
                          model::InFlightWrites in_flight);

}  // namespace korvix_engine::window_state
