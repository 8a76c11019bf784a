/*
 * Reacts to component changes and triggers by calling window handles and the window manager, or by
 * queueing commands and messages. A focus report held for an unknown window is sent on as a
 * RequeueEvent once that window appears, and forward_event_trigger writes it to the event queue.
 * Raising and focusing check for a pause first and then wait for position writes, before they
 * touch a window. Display refreshes read the screens once and pass them to apply_screen_insets for
 * each display concerned.
 */
#include "engine/ecs/window_state/marker_observers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/spdlog.h"
#include "engine/layout/focus_geometry.h"
#include "engine/manager/display.h"
#include "engine/manager/screen_insets.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::window_state {

namespace marker_detail {

using namespace model;
namespace macos = platform::macos;

}  // namespace marker_detail

// ---- Observers -----------------------------------------------------------------

void requeue_stray_focus(ecs::OnAdd<model::Window> added, ecs::Query<model::Window> windows,
                         ecs::Query<Entity, model::StrayFocusEvent> strays, ecs::Commands commands) {
    using namespace marker_detail;
    const Window* window = windows.get(added.entity());
    if (!window) return;
    const auto id = static_cast<platform::WindowId>((*window)->id());
    for (auto [holder, stray] : strays) {
        // Reports for other windows stay stored until their own window appears.
        if (stray.window_id != id) continue;
        spdlog::debug("Re-queueing lost focus event for window id {}.", id);
        commands.trigger(RequeueEvent{platform::events::WindowFocused{id}});
        // The holder goes as soon as its event is queued, so a report is replayed only once.
        commands.entity(holder).try_despawn();
    }
}

void dim_unfocused_window(ecs::OnRemove<model::FocusedMarker> removed, ecs::Res<service::ServiceState> service,
                          ecs::Query<model::Window, ecs::Maybe<model::Unmanaged>> windows, ActiveStrips active_strips,
                          ecs::Res<model::DarkMode> dark, ecs::Res<config::Config> config,
                          ecs::Res<model::WindowManager> window_manager) {
    using namespace marker_detail;
    if (service->paused) return;
    const Entity w = removed.entity();
    auto found = windows.get(w);
    if (!found) return;
    const auto& [window, unmanaged] = *found;
    if (unmanaged) return;
    auto strip = active_strips.first();
    // Only windows in the first active strip are dimmed; one that sits in another strip, or in
    // none, keeps its look.
    if (!strip || !strip->contains(w)) return;
    // The opacity depends on whether dark mode is on; with none configured, nothing is dimmed.
    const auto opacity = config->dim_opacity(dark->dark);
    if (!opacity || !window_manager->api) return;
    const macos::WindowId id = window->id();
    window_manager->api->dim_windows(std::span(&id, 1), *opacity);
}

void raise_window_trigger(ecs::Trigger<model::RaiseFloatingWindows> request, ecs::Res<service::ServiceState> service,
                          ecs::Res<config::Config> config, ecs::Query<Entity, model::Window> windows,
                          ActiveStrips active_strips, ActiveDisplays displays,
                          ecs::Query<model::Position, model::Bounds> frames,
                          model::InFlightWrites in_flight) {
    using namespace marker_detail;
    if (service->paused) return;
    // Comes after the pause check, so a paused engine returns without waiting.
    model::wait_for_position_writes(in_flight);
    const Entity w = request->window;
    auto target = windows.get(w);
    if (!target) return;
    if (request->neighbours) {
        auto display = displays.first();
        auto strip = active_strips.first();
        if (display && strip) {
            const auto& [entity, info, dock] = *display;
            const std::optional<DockPosition> dock_position = dock ? std::optional<DockPosition>(*dock) : std::nullopt;
            const layout::Rect usable = manager::display::actual_display_bounds(info, dock_position, *config);
            for (Entity v : strip->all_windows()) {
                // The requested window is left out here because it is raised after its neighbours.
                if (v == w) continue;
                auto other = windows.get(v);
                auto frame = frames.get(v);
                if (!other || !frame) continue;
                const auto& [position, bounds] = *frame;
                // Computed in 64 bits so that a large x plus the width cannot overflow. Taking the
                // smaller and larger end below keeps the interval in order even for a negative
                // width.
                const std::int64_t x = position.x, far = x + bounds.width;
                // More than 50 points must show within the usable width. With usable x 0 … 1,512
                // and a width of 800, a window at x 1,400 shows 112 and is raised, while one at
                // 1,470 shows 42 and is skipped.
                if (layout::visible_extent(std::min(x, far), std::max(x, far), usable.min.x, usable.max.x) > 50)
                    std::get<1>(*other)->raise_without_focus();
            }
        }
    }
    // Raised last, so that it ends up above the neighbours raised before it. This also runs when
    // there is no active display or strip.
    std::get<1>(*target)->raise_without_focus();
}

void forward_event_trigger(ecs::Trigger<model::RequeueEvent> request, ecs::MessageWriter<platform::Event> events) {
    using namespace marker_detail;
    events.write(request->event);
}

void apply_screen_insets(Entity entity, ecs::Mut<model::Display>& display, const model::DockPosition* current_dock,
                         std::span<const platform::macos::ScreenInfo> screens, const config::Config* config,
                         ecs::Commands& commands) {
    using namespace marker_detail;
    const manager::display::ScreenInsets insets = manager::display::read_screen_insets(display.get(), screens);
    // A screen that reports no notch height leaves the stored one as it was, and the same holds
    // for the Dock below.
    if (insets.notch_height) display->notch_height = *insets.notch_height;
    if (insets.dock) {
        spdlog::debug("dock on display {}: {}", display.get().id, static_cast<int>(insets.dock->edge));
        // Inserted only when the Dock differs from the current one, so a refresh that finds
        // nothing new does not write the component again.
        if (!current_dock || !manager::display::same_dock(*current_dock, *insets.dock)) commands.entity(entity).try_insert(*insets.dock);
    }
    // Without a configuration the override stays untouched; with one that sets no height, it is
    // cleared.
    if (config) {
        const auto configured = config->menubar_height();
        display->menubar_height_override = configured ? std::optional<std::uint32_t>(*configured) : std::nullopt;
    }
}

void refresh_display_insets(ecs::Trigger<model::DisplayGeometryChanged> refresh,
                            ecs::Query<Entity, ecs::Mut<model::Display>, ecs::Maybe<model::DockPosition>> displays,
                            ecs::Res<model::PlatformHandle> platform,
                            std::optional<ecs::Res<config::Config>> config, ecs::Commands commands) {
    using namespace marker_detail;
    const std::vector<macos::ScreenInfo> screens = platform->handlers->ports().displays().screens();
    // The first dereference opens the optional and the second the resource. Null tells
    // apply_screen_insets that no configuration has arrived.
    const config::Config* configuration = config ? &**config : nullptr;
    for (auto [entity, display, dock] : displays) {
        // A refresh aimed at one display reads that one; an untargeted one, all.
        if (refresh.has_target() && entity != refresh.target()) continue;
        apply_screen_insets(entity, display, dock, screens, configuration, commands);
    }
}

void focus_window_trigger(ecs::Trigger<model::FocusRequest> request, ecs::Res<service::ServiceState> service,
                          ecs::Query<Entity, ecs::With<model::VerifyFocus>> verifying, WindowLookup windows,
                          Applications applications, FocusedWindows focused, ecs::Commands commands,
                          model::InFlightWrites in_flight) {
    using namespace marker_detail;
    if (service->paused) return;
    model::wait_for_position_writes(in_flight);
    const Entity w = request->window;
    // The newest request wins: other windows still waiting for their focus to be verified lose
    // that marker together with its timeout.
    for (Entity other : verifying)
        if (other != w) commands.entity(other).try_remove<VerifyFocus, Timeout>();
    auto window = windows.get(w);
    if (!window) return;
    // A window's application is its parent entity; without a parent, or with one that is no
    // application, the result is null.
    auto app_of = [&](const WindowLookup::Item& item) -> const Application* {
        const ecs::ChildOf* parent = std::get<2>(item);
        return parent ? applications.get(parent->parent) : nullptr;
    };
    const Application* app = app_of(*window);
    // Both ways of focusing need the application's process serial number, so a window without an
    // application is left alone.
    if (!app) return;
    const Window& handle = std::get<1>(*window);
    // Focusing without a raise needs the window that has the focus now and its application. If any
    // of these is missing, control falls through to the raising call below.
    if (!request->raise) {
        if (auto current = focused.first()) {
            if (auto current_window = windows.get(*current)) {
                if (const Application* current_app = app_of(*current_window)) {
                    handle->focus_without_raise((*app)->psn(), *std::get<1>(*current_window), (*current_app)->psn());
                    return;
                }
            }
        }
    }
    // Reached by requests that ask for a raise and by those that had no current window to take the
    // focus from.
    handle->focus_with_raise((*app)->psn());
}

}  // namespace korvix_engine::window_state
