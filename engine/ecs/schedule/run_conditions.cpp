/*
 * Decides on each pass whether the system a condition is attached to may run. OnScreenCheckDue
 * alone keeps state in its own members, as it spans several frames from request to arrival; the
 * others are const and depend on the change ticks and read cursors that come with their
 * parameters. The overlay and menu conditions hand their own queries to FocusOrLayoutChanged and
 * add further causes. Removal and message readers use up what they read, so where a read stands
 * relative to an early return matters.
 */
#include "engine/ecs/schedule/run_conditions.h"

#include <chrono>

#include "engine/ecs/service/service_state.h"

namespace korvix_engine::schedule {

namespace {

template <class Q>
bool any(const Q& query) {
    return !query.is_empty();
}

}  // namespace

// Goes through three stages: the period ends, a reading is requested, the reading arrives. It
// holds for one pass per reading, then clears awaited so that the next request can go out.
bool OnScreenCheckDue::operator()(ecs::Res<ecs::Time> time, ecs::Res<ecs::FrameCount> frame,
                                  ecs::Res<model::OnScreenWindows> on_screen,
                                  ecs::Res<model::WindowManager> window_manager,
                                  std::optional<ecs::Res<ecs::TaskPool>> pool,
                                  std::optional<ecs::Res<model::Initializing>> initializing) {
    // The tick stands on the left so that the timer advances on every pass, even when due is
    // already set; with the operands swapped, the short circuit would stop it. A period that ends
    // during start-up or while a reading is awaited stays noted in due, and several such periods
    // merge into one request.
    due = timer.tick(time->delta()).just_finished() || due;
    if (due && !initializing && !awaited && window_manager->api) {
        due = false;
        awaited = on_screen->request(frame->value, pool ? &**pool : nullptr,
                                     window_manager->api->on_screen_window_ids_reader());
    }
    // Checked in the same pass as the request, so a reading that is available at once lets the
    // system run without waiting a frame.
    if (!awaited || !on_screen->has_arrived(*awaited, frame->value)) return false;
    awaited.reset();
    return true;
}

bool NotPaused::operator()(std::optional<ecs::Res<service::ServiceState>> state) const {
    return !state || !(*state)->paused;
}

bool ServiceReady::operator()(std::optional<ecs::Res<service::ServiceState>> state) const {
    return state.has_value();
}

bool NativeTabsEnabled::operator()(std::optional<ecs::Res<config::Config>> config) const {
    // Both a missing configuration and an unset option count as tabs enabled.
    return !config || !(*config)->options().disable_native_tabs.value_or(false);
}

bool ReapEmptyWorkspacesEnabled::operator()(ecs::Res<config::Config> config) const {
    return config->options().reap_empty_workspaces.value_or(false);
}

bool DecorationsActive::operator()(ecs::Res<config::Config> config) const {
    // A changed configuration holds even if it has just switched dimming and border off, so the
    // overlays get one more pass under the new settings.
    if (config.is_changed()) return true;
    // The pointers taken below point into this snapshot, so it has to stay alive until the last of
    // them is used.
    const auto inner = config->snapshot();
    const auto& decorations = inner->decorations;
    const auto* inactive = decorations && decorations->inactive ? &*decorations->inactive : nullptr;
    const auto* active = decorations && decorations->active ? &*decorations->active : nullptr;
    const bool dim_colour = inactive && inactive->dim && inactive->dim->color
                                ? true
                                : inner->options.dim_inactive_color.has_value();
    std::optional<bool> border = active && active->border ? active->border->enabled : std::nullopt;
    // The general option counts only when the active decoration leaves the border unset: an
    // explicit false there wins over border_active_window set to true.
    if (!border) border = inner->options.border_active_window;
    return dim_colour || border.value_or(false);
}

bool FocusOrLayoutChanged::operator()(ActiveStripQuery active, FocusChangeQuery focus,
                                      PositionChangeQuery positions) const {
    for (auto [strip, marker] : active)
        if (strip.is_changed() || marker.is_added()) return true;
    return any(focus) || any(positions);
}

bool OverlayRefreshNeeded::operator()(ActiveStripQuery active, FocusChangeQuery focus, PositionChangeQuery positions,
                                      ecs::Res<config::Config> config,
                                      ecs::Res<model::UnmanagedFront> unmanaged_front) const {
    const bool layout = FocusOrLayoutChanged{}(active, focus, positions);
    return layout || config.is_changed() || unmanaged_front.is_changed();
}

// A removed strip no longer matches the Changed query, so removals are read separately.
bool MenuRefreshNeeded::operator()(ActiveStripQuery active, FocusChangeQuery focus, PositionChangeQuery positions,
                                   ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips,
                                   ecs::RemovedComponents<model::LayoutStrip> removed) const {
    const bool layout = FocusOrLayoutChanged{}(active, focus, positions);
    const bool strip_gone = !removed.read().empty();  // consumed on every pass
    return layout || any(strips) || strip_gone;
}

bool NoActiveSwipe::operator()(
    ecs::Query<model::Scrolling, ecs::With<model::LayoutStrip>, ecs::With<model::ActiveWorkspaceMarker>> scrolling)
    const {
    const model::Scrolling* first = scrolling.first();
    return first == nullptr || !first->is_swiping;
}

bool CommandsEnabled::operator()(
    ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active) const {
    const model::LayoutStrip* strip = active.first();
    if (strip == nullptr) return true;
    // A strip with a fixed layout still passes as long as that layout has no focus set.
    return strip->layout_mode == core::LayoutMode::Strip && (!strip->fixed || !strip->fixed->focus);
}

bool InputPending::operator()(ecs::MessageReader<platform::InputEvent> input) const { return !input.read().empty(); }

bool WindowDragPending::operator()(ecs::MessageReader<platform::InputEvent> input) const {
    // Stops at the first drag: of key, drag, key, drag, one pass reads two messages and the next
    // pass the other two, holding both times.
    while (const platform::InputEvent* message = input.next())
        if (message->event.is<platform::events::WindowDrag>()) return true;
    return false;
}

// Leaves the changed flag set. With the last publication at 5000 ms it is false at 5099 ms and
// true from 5100 ms on.
bool StatusPublishDue::operator()(ecs::Res<model::StatusChangeTracker> tracker, ecs::Res<ecs::Time> time) const {
    if (!tracker->changed) return false;
    if (!tracker->last_publication) return true;
    const ecs::Duration now = time->clock().now();
    if (now < *tracker->last_publication) return false;
    return now - *tracker->last_publication >= std::chrono::milliseconds(100);
}

bool VerticalLayoutNeeded::operator()(ecs::Res<service::ServiceState> state,
                                      ecs::Query<Entity, ecs::Changed<model::Position>> positions,
                                      ecs::Query<Entity, ecs::Changed<model::Bounds>> bounds,
                                      ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips,
                                      ecs::Query<Entity, ecs::Changed<model::Display>> displays,
                                      ecs::Query<Entity, ecs::Changed<model::FocusedMarker>> focus,
                                      ecs::Query<Entity, ecs::Changed<model::PreferredDimensions>> preferred) const {
    // Changes made during a pause are not remembered; resuming changes the service state itself,
    // which triggers the next pass.
    if (state->paused) return false;
    if (state.is_changed()) return true;
    return any(positions) || any(bounds) || any(strips) || any(displays) || any(focus) || any(preferred);
}

// An entity that lost FocusedMarker cannot match the Changed query for it, hence the separate
// reader. A missing Dock resource is skipped and the other causes still count.
bool FixedLayoutNeeded::operator()(ecs::Res<service::ServiceState> state,
                                   ecs::RemovedComponents<model::FocusedMarker> focus_lost,
                                   std::optional<ecs::Res<model::DockPosition>> dock,
                                   ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips,
                                   ecs::Query<Entity, ecs::Changed<model::Bounds>> bounds,
                                   ecs::Query<Entity, ecs::Changed<model::Position>> positions,
                                   ecs::Query<Entity, ecs::Changed<model::Display>> displays,
                                   ecs::Query<Entity, ecs::Changed<model::MinimumSize>> minimums,
                                   ecs::Query<Entity, ecs::Changed<model::FocusedMarker>> focus) const {
    const bool lost_focus = !focus_lost.read().empty();  // consumed even while paused
    if (state->paused) return false;
    if (state.is_changed()) return true;
    if (dock && dock->is_changed()) return true;
    return any(strips) || any(bounds) || any(positions) || any(displays) || any(minimums) || any(focus) ||
           lost_focus;
}

}  // namespace korvix_engine::schedule
