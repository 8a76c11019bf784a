/*
 * Reacts to FocusedMarker and VerifyFocus being added, so code that inserts either one need not
 * clear the previous holder. Adding FocusedMarker also settles whether the strip may scroll,
 * activates the strip that holds the window and lifts the window's dimming. Each observer works
 * from the added entity, and entity changes go through deferred commands.
 */
#include "engine/ecs/focus/focus_observers.h"

#include "base/spdlog.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::focus {

using namespace model;

// A command's explicit target comes before the marker. A target without a window falls through to
// it, and the result is empty when nothing is focused.
std::optional<Entity> focused_window(ecs::World& world) {
    if (const CommandTarget* target = world.resource<CommandTarget>(); target && target->window) return target->window;
    return ecs::Query<Entity, ecs::With<FocusedMarker>>(world).first();
}

void maintain_focus_singleton(ecs::OnAdd<FocusedMarker> added, ecs::Query<Entity, ecs::With<FocusedMarker>> focused,
                              ecs::ResMut<SkipReshuffle> skip_reshuffle,
                              ecs::ResMut<FocusFollowsMouseId> focus_follows_mouse_id, ecs::Commands commands) {
    spdlog::debug("maintain_focus_singleton: {}", added.entity().to_string());
    for (Entity other : focused) {
        // The query already includes the newly marked entity, which must keep its marker.
        if (other == added.entity()) continue;
        spdlog::debug("window {} lost focus.", other.to_string());
        commands.entity(other).try_remove<FocusedMarker>();
    }
    // Focus the pointer asked for may skip the scroll; any other focus does not.
    if (!focus_follows_mouse_id->window_id) skip_reshuffle->skip = false;
    // Cleared only after the test above, so the pointer's request counts for a single focus change
    // and the next one scrolls again unless a new id is set.
    focus_follows_mouse_id->window_id.reset();
}

// The newest check wins. Timeout is removed together with VerifyFocus, so no time limit is left
// behind on a window whose check was replaced.
void maintain_verify_focus_singleton(ecs::OnAdd<VerifyFocus> added, ecs::Query<Entity, ecs::With<VerifyFocus>> verifying,
                                     ecs::Commands commands) {
    spdlog::debug("maintain_verify_focus_singleton: {}", added.entity().to_string());
    for (Entity other : verifying)
        if (other != added.entity()) commands.entity(other).try_remove<Timeout, VerifyFocus>();
}

void virtual_strip_activated(ecs::OnAdd<FocusedMarker> added,
                             ecs::Query<Entity, LayoutStrip, ecs::Maybe<ActiveWorkspaceMarker>> strips,
                             ecs::Commands commands) {
    spdlog::debug("virtual_strip_activated: {}", added.entity().to_string());
    for (auto [entity, strip, active] : strips) {
        // Nothing happens when the holding strip is already active or when no strip holds the
        // window, as with a floating one.
        if (active || !strip.contains(added.entity())) continue;
        commands.entity(entity).try_insert(ActiveWorkspaceMarker{});
        return;
    }
}

void focus_gained_trigger(ecs::OnAdd<FocusedMarker> added, ecs::Res<service::ServiceState> service,
                          ecs::Query<Entity, Window> windows, ecs::Res<config::Config> config,
                          ecs::Res<DarkMode> dark, ecs::Res<WindowManager> window_manager) {
    if (service->paused) return;
    auto found = windows.get(added.entity());
    if (!found) {
        spdlog::warn("unable to find window: entity {} is not a window", added.entity().to_string());
        return;
    }
    const std::optional<float> opacity = config->dim_opacity(dark->dark);
    // Without a dim opacity for the current appearance, brightness dimming is not in use and there
    // is nothing to lift.
    if (!opacity || !window_manager->api) return;
    const platform::macos::WindowId id = std::get<1>(*found)->id();
    // The span covers one local id, so it is valid only during this call.
    window_manager->api->dim_windows(std::span(&id, 1), 0.0f);
}

}  // namespace korvix_engine::focus
