#pragma once
// The schedule's run conditions. Each call makes a new instance with its own
// state (timer, message cursor, tick of its last run), so two attachments never
// share one. "Changed" means changed since this instance last ran. A condition
// whose inputs are missing is false, unless its description says otherwise.
// Those that only look at state (paused, initializing, a setting) are gates: a
// system they let through still waits for a change in what it reads.

#include <chrono>
#include <optional>
#include <string>

#include "ecs/condition.h"
#include "ecs/query.h"
#include "ecs/removed_components.h"
#include "ecs/resource.h"
#include "ecs/time.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/on_screen_windows.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/platform/event.h"

namespace korvix_engine::service {
struct ServiceState;
}

namespace korvix_engine::schedule {

using model::Entity;

// ---- State and resources -----------------------------------------------------

// The start-up scan has not finished (Initializing exists).
inline auto initializing() {
    return ecs::gate("initializing",
                          [](std::optional<ecs::Res<model::Initializing>> marker) { return marker.has_value(); });
}
inline auto not_initializing() {
    return ecs::gate("not_initializing",
                          [](std::optional<ecs::Res<model::Initializing>> marker) { return !marker.has_value(); });
}

// True on a pass that completed a period of a private repeating timer advanced by
// the frame time; the first true pass comes `period` after the schedule starts.
// Each attachment keeps its own timer.
inline std::string every_label(ecs::Duration period) {
    return "every(" + std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(period).count()) + "ms)";
}
inline auto every(ecs::Duration period) {
    auto condition = ecs::on_timer(period);
    condition.name = every_label(period);
    return condition;
}

// every(period) for a check that reads the on-screen window list: when the
// period completes (and the start-up scan is over) the list is asked for on the
// task pool, and the condition holds in the first frame that finds the reading in
// (the reading wakes no frame of its own, so the idle pace stays as it is).
// Without a pool it holds at once, as every(period).
struct OnScreenCheckDue {
    ecs::Timer timer;
    bool due = false;
    std::optional<std::uint64_t> awaited;

    bool operator()(ecs::Res<ecs::Time> time, ecs::Res<ecs::FrameCount> frame,
                    ecs::Res<model::OnScreenWindows> on_screen, ecs::Res<model::WindowManager> window_manager,
                    std::optional<ecs::Res<ecs::TaskPool>> pool,
                    std::optional<ecs::Res<model::Initializing>> initializing);
};
inline auto every_with_on_screen_list(ecs::Duration period) {
    return ecs::condition(every_label(period) + " with the on-screen list",
                          OnScreenCheckDue{ecs::Timer(period, ecs::TimerMode::Repeating)});
}

// Window management is not paused; true without ServiceState.
struct NotPaused {
    bool operator()(std::optional<ecs::Res<service::ServiceState>> state) const;
};
inline auto not_paused() { return ecs::gate("not_paused", NotPaused{}); }

// ServiceState exists.
struct ServiceReady {
    bool operator()(std::optional<ecs::Res<service::ServiceState>> state) const;
};
inline auto service_ready() { return ecs::gate("service_ready", ServiceReady{}); }

// disable_native_tabs is off; true without a configuration.
struct NativeTabsEnabled {
    bool operator()(std::optional<ecs::Res<config::Config>> config) const;
};
inline auto native_tabs_enabled() { return ecs::gate("native_tabs_enabled", NativeTabsEnabled{}); }

// reap_empty_workspaces is on; false without a configuration.
struct ReapEmptyWorkspacesEnabled {
    bool operator()(ecs::Res<config::Config> config) const;
};
inline auto reap_empty_workspaces_enabled() {
    return ecs::gate("reap_empty_workspaces_enabled", ReapEmptyWorkspacesEnabled{});
}

inline auto low_power_tracked() {
    return ecs::gate("low_power_tracked",
                          [](std::optional<ecs::Res<model::LowPowerMode>> mode) { return mode.has_value(); });
}

// Mission Control is not showing; true without MissionControlActive.
inline auto mission_control_hidden() {
    return ecs::gate("mission_control_hidden", [](std::optional<ecs::Res<model::MissionControlActive>> mission_control) {
        return !mission_control || !(*mission_control)->active;
    });
}

// The configuration changed, a dim colour is configured or the active window's
// border is on; false without a configuration.
struct DecorationsActive {
    bool operator()(ecs::Res<config::Config> config) const;
};
inline auto decorations_active() { return ecs::condition("decorations_active", DecorationsActive{}); }

// ---- Strips and focus ----------------------------------------------------------

using ActiveStripQuery = ecs::Query<ecs::Ref<model::LayoutStrip>, ecs::Ref<model::ActiveWorkspaceMarker>>;
using FocusChangeQuery = ecs::Query<Entity, ecs::Changed<model::FocusedMarker>>;
using PositionChangeQuery = ecs::Query<Entity, ecs::Changed<model::Position>>;

// The active strip changed or became active, focus moved, or a Position changed.
struct FocusOrLayoutChanged {
    bool operator()(ActiveStripQuery active, FocusChangeQuery focus, PositionChangeQuery positions) const;
};
inline auto focus_or_layout_changed() { return ecs::condition("focus_or_layout_changed", FocusOrLayoutChanged{}); }

// focus_or_layout_changed, or the configuration changed, or an application the
// engine keeps no window of came to the front or went; every part every pass.
struct OverlayRefreshNeeded {
    bool operator()(ActiveStripQuery active, FocusChangeQuery focus, PositionChangeQuery positions,
                    ecs::Res<config::Config> config, ecs::Res<model::UnmanagedFront> unmanaged_front) const;
};
inline auto overlay_refresh_needed() { return ecs::condition("overlay_refresh_needed", OverlayRefreshNeeded{}); }

// focus_or_layout_changed, or any strip changed or was removed; both parts every pass.
struct MenuRefreshNeeded {
    bool operator()(ActiveStripQuery active, FocusChangeQuery focus, PositionChangeQuery positions,
                    ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips,
                    ecs::RemovedComponents<model::LayoutStrip> removed) const;
};
inline auto menu_refresh_needed() { return ecs::condition("menu_refresh_needed", MenuRefreshNeeded{}); }

// No active strip is being swiped (the first active strip with Scrolling decides).
struct NoActiveSwipe {
    bool operator()(ecs::Query<model::Scrolling, ecs::With<model::LayoutStrip>,
                               ecs::With<model::ActiveWorkspaceMarker>> scrolling) const;
};
inline auto no_active_swipe() { return ecs::gate("no_active_swipe", NoActiveSwipe{}); }

// The window-editing commands may run: no active strip, or the active strip is a
// plain scrolling strip without a fixed layout's window focus.
struct CommandsEnabled {
    bool operator()(ecs::Query<model::LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>> active) const;
};
inline auto commands_enabled() { return ecs::gate("commands_enabled", CommandsEnabled{}); }

// ---- Input ---------------------------------------------------------------------

// At least one InputEvent arrived since this instance last ran; reads them all.
struct InputPending {
    bool operator()(ecs::MessageReader<platform::InputEvent> input) const;
};
inline auto input_pending() { return ecs::condition("input_pending", InputPending{}); }

// An InputEvent holding a WindowDrag arrived; reads up to and including the
// first one and leaves later messages for its next pass.
struct WindowDragPending {
    bool operator()(ecs::MessageReader<platform::InputEvent> input) const;
};
inline auto window_drag_pending() { return ecs::condition("window_drag_pending", WindowDragPending{}); }

// ---- Housekeeping (status publication and the service's layouts) ---------------

// The status document needs publishing and 100 ms have passed since the last
// publication (or there was none); false while the clock reads earlier.
struct StatusPublishDue {
    bool operator()(ecs::Res<model::StatusChangeTracker> tracker, ecs::Res<ecs::Time> time) const;
};
inline auto status_publish_due() { return ecs::condition("status_publish_due", StatusPublishDue{}); }

// Not paused, and the service state or some strip, window or display geometry changed.
struct VerticalLayoutNeeded {
    bool operator()(ecs::Res<service::ServiceState> state,
                    ecs::Query<Entity, ecs::Changed<model::Position>> positions,
                    ecs::Query<Entity, ecs::Changed<model::Bounds>> bounds,
                    ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips,
                    ecs::Query<Entity, ecs::Changed<model::Display>> displays,
                    ecs::Query<Entity, ecs::Changed<model::FocusedMarker>> focus,
                    ecs::Query<Entity, ecs::Changed<model::PreferredDimensions>> preferred) const;
};
inline auto vertical_layout_needed() { return ecs::condition("vertical_layout_needed", VerticalLayoutNeeded{}); }

// Not paused, and focus was lost, or the service state, a strip, a window's
// geometry, a display, the Dock or a learnt minimum changed.
struct FixedLayoutNeeded {
    bool operator()(ecs::Res<service::ServiceState> state,
                    ecs::RemovedComponents<model::FocusedMarker> focus_lost,
                    std::optional<ecs::Res<model::DockPosition>> dock,
                    ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips,
                    ecs::Query<Entity, ecs::Changed<model::Bounds>> bounds,
                    ecs::Query<Entity, ecs::Changed<model::Position>> positions,
                    ecs::Query<Entity, ecs::Changed<model::Display>> displays,
                    ecs::Query<Entity, ecs::Changed<model::MinimumSize>> minimums,
                    ecs::Query<Entity, ecs::Changed<model::FocusedMarker>> focus) const;
};
inline auto fixed_layout_needed() { return ecs::condition("fixed_layout_needed", FixedLayoutNeeded{}); }

}  // namespace korvix_engine::schedule
