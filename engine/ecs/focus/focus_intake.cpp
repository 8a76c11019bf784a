/*
 * Carries focus reports from the event stream to the single FocusedMarker. A front switch does not
 * move the marker itself: it queues a WindowFocused event, at once or through a retry entity, so
 * window_focused_trigger applies the same checks to every source. That system applies the side
 * effects event by event (pass-through keys, strip order, history, restore markers) but inserts
 * the marker once, after the loop. World changes made through commands are deferred, so later
 * events in the same run do not see them yet.
 */
#include "engine/ecs/focus/focus_intake.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "engine/core/passthrough_keys.h"
#include "engine/ecs/intake/window_spawning.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/platform/engine_result.h"
#include "engine/platform/input_gates.h"

namespace korvix_engine::focus {

using namespace model;
namespace events = platform::events;

namespace focus_intake_detail {

// The window id travels as a signed 32-bit value and is cast back to WindowId when
// window_focused_trigger reads it.
void queue_focus_event(ecs::Commands& commands, macos::WindowId id) {
    commands.trigger(RequeueEvent{platform::Event(events::WindowFocused{std::int32_t(id)})});
}

// The first application child of a process, with the complaints the front switch makes.
const Application* front_application(const BProcess& process, const ecs::Children* children,
                                     ecs::Query<Application>& applications) {
    // A process without a Children component and one with an empty list are treated alike.
    if (children == nullptr || children->size() == 0) {
        spdlog::error("No application for process '{}'.", process->name());
        return nullptr;
    }
    if (children->size() > 1) spdlog::warn("Multiple apps registered to process '{}'.", process->name());
    const Application* application = applications.get(children->list().front());
    // Both the component and the handle inside it are checked, so a caller can use a non-null
    // result without testing the handle again.
    if (application == nullptr || !application->application) {
        spdlog::error("No application for process '{}'.", process->name());
        return nullptr;
    }
    return application;
}

}  // namespace focus_intake_detail

using namespace focus_intake_detail;

void update_passthrough_bindings(const manager::WindowApi& window, const manager::ApplicationApi& application,
                                 const config::Config& config) {
    // An unreadable title or bundle id is matched as an empty string rather than ending the call,
    // so the keys are published in any case and those of the previous window do not linger.
    const std::string title = window.title().value_or(std::string());
    const std::optional<std::string> role = platform::value_if_ok(window.role());
    const std::optional<std::string> subrole = platform::value_if_ok(window.subrole());
    const std::string bundle = application.bundle_id().value_or(std::string());
    core::PassthroughKeys keys;
    // The lists of all matching entries are joined; a key named by two entries appears twice.
    for (const config::WindowParams& params : config.find_window_params(title, bundle, role, subrole))
        keys.insert(keys.end(), params.parsed_passthrough.begin(), params.parsed_passthrough.end());
    core::passthrough_keys().store(std::move(keys));
}

namespace {

// The front application is one the engine keeps no window of, or not: the
// decorations stand aside meanwhile, and the key handling may hand Korvix its keys.
void note_unmanaged_front(ecs::ResMut<UnmanagedFront>& unmanaged_front, bool in_front) {
    // The resource and the input gate hold the same fact and have to be set together. The resource
    // counts as changed only when the value differs, while the gate is stored on each call.
    unmanaged_front.set_if_neq(UnmanagedFront{in_front});
    platform::input_gates().unmanaged_front.store(in_front, std::memory_order_release);
}

}  // namespace

// Each front switch is handled on its own and ends in one of these ways: the front is noted as
// unmanaged, the event is dropped, a retry is spawned, or a focus event is queued. UnmanagedFront
// is only ever set to true here; window_focused_trigger clears it once a window is accepted.
void front_switch_trigger(ecs::MessageReader<platform::Event> events,
                          ecs::Query<BProcess, ecs::Maybe<ecs::Children>> processes,
                          ecs::Query<Application> applications,
                          ecs::Res<WindowManager> window_manager, ecs::ResMut<FocusFollowsMouseId> follows_mouse,
                          ecs::ResMut<SkipReshuffle> skip_reshuffle, ecs::ResMut<UnmanagedFront> unmanaged_front,
                          ecs::Commands commands) {
    for (const platform::Event& event : events.read()) {
        const auto* switched = event.get_if<events::ApplicationFrontSwitched>();
        if (switched == nullptr) continue;
        const BProcess* process = nullptr;
        const ecs::Children* children = nullptr;
        for (auto [candidate, kids] : processes) {
            // The handle is tested first because the PSN comparison goes through it.
            if (candidate.process && candidate->psn() == switched->psn) {
                process = &candidate;
                children = kids;
                break;
            }
        }
        // A process the model does not know counts as an unmanaged front, whereas a known process
        // without a usable application leaves the flag alone.
        if (process == nullptr) {
            spdlog::debug("Unable to find process with PSN {{ high: {}, low: {} }}", switched->psn.high,
                          switched->psn.low);
            note_unmanaged_front(unmanaged_front, true);
            continue;
        }
        const Application* application = front_application(*process, children, applications);
        if (application == nullptr) continue;
        // The menu-bar application can have a process and an application here, so it needs its own
        // test. It ends before a focus event is queued.
        if ((*application)->bundle_id() == std::optional<std::string>(intake::kMenuBarAppBundleId)) {
            note_unmanaged_front(unmanaged_front, true);
            continue;
        }
        spdlog::debug("front switching process: {}", (*process)->name());
        auto focused = (*application)->focused_window_id();
        if (!focused) {
            spdlog::warn("can not get current focus: {}", focused.error().display());
            // The children list is known to be non-empty here, since front_application returned an
            // application taken from its first entry. The retry keeps that entity and looks the
            // application up afresh on each run.
            commands.spawn(RetryFrontSwitch{children->list().front()},
                           Timeout::with_message(kFrontSwitchRetry, fmt::format("Front switch retry for '{}' timed out.",
                                                                                (*process)->name())));
            continue;
        }
        // A pointer resting on another window means the user moved on from
        // focus-follows-mouse: its state starts over.
        if (window_manager->api) {
            if (auto point = window_manager->api->cursor_position()) {
                auto under = window_manager->api->find_window_at_point(*point);
                // The state is kept when the pointer is on the window that takes the focus, or
                // when no window is found under it.
                if (under && *under != *focused) {
                    // With the id cleared, maintain_focus_singleton treats the coming focus as not
                    // caused by the pointer and leaves the scroll enabled.
                    follows_mouse->window_id.reset();
                    skip_reshuffle->skip = false;
                }
            }
        }
        queue_focus_event(commands, *focused);
    }
}

// A retry entity goes away when its application is gone or no longer frontmost, or once the focus
// event is queued. Otherwise it stays for the next run, bounded by the Timeout it was spawned
// with.
void retry_front_switch(ecs::Query<Entity, RetryFrontSwitch> retries, ecs::Query<Application> applications,
                        ecs::Commands commands) {
    for (auto [entity, retry] : retries) {
        const Application* application = applications.get(retry.application);
        if (application == nullptr || !application->application) {
            commands.entity(entity).try_despawn();
            continue;
        }
        // Without this test a late answer could queue focus for an application the user has
        // already left.
        if (!(*application)->is_frontmost()) {
            spdlog::debug("Discarding stale front switch retry (app no longer frontmost).");
            commands.entity(entity).try_despawn();
            continue;
        }
        auto focused = (*application)->focused_window_id();
        if (!focused) continue;
        spdlog::debug("Front switch retry succeeded for window {}.", *focused);
        queue_focus_event(commands, *focused);
        // Removing the entity along with the success keeps the same focus from being queued again
        // on the next run.
        commands.entity(entity).try_despawn();
    }
}

void window_focused_trigger(ecs::MessageReader<platform::Event> events, FocusWindows windows,
                            ecs::Query<Entity, ecs::With<FocusedMarker>> focused,
                            ecs::Query<Application> applications, FocusStrips strips,
                            ecs::Query<Entity, RestoreFocusMarker> restoring,
                            ecs::ResMut<FocusHistory> history, ecs::Res<SkipReshuffle> skip_reshuffle,
                            std::optional<ecs::Res<Initializing>> initializing, ecs::Res<config::Config> config,
                            ecs::ResMut<UnmanagedFront> unmanaged_front, ecs::Commands commands) {
    spdlog::debug("window_focused_trigger");
    const std::optional<Entity> focused_before = focused.first();
    // Starts at the current focus and follows the accepted events. With A focused and reports for
    // B and then C, only C gets the marker; with B and then A, no marker is inserted.
    std::optional<Entity> pending = focused_before;
    std::optional<std::unordered_map<macos::WindowId, Entity>> by_id;
    std::vector<Entity> restores_gone;
    const config::Config& configuration = *config;

    for (const platform::Event& event : events.read()) {
        const auto* focus = event.get_if<events::WindowFocused>();
        if (focus == nullptr) continue;
        const macos::WindowId reported = macos::WindowId(focus->window_id);
        // Built at the first WindowFocused event, so runs without one skip the walk over the
        // windows. Windows without a handle are left out.
        if (!by_id) {
            by_id.emplace();
            for (auto [entity, window, parent, unmanaged] : windows)
                if (window.window) by_id->emplace(window->id(), entity);
        }
        auto found = by_id->find(reported);
        if (found == by_id->end()) {
            // The window may not be in the model yet, so the report is kept as an entity for
            // kStrayFocusLifetime instead of being lost.
            commands.spawn(StrayFocusEvent{focus->window_id}, Timeout(kStrayFocusLifetime));
            continue;
        }
        auto [entity, window, parent, unmanaged] = *windows.get(found->second);
        const Application* application = parent ? applications.get(parent->parent) : nullptr;
        if (application == nullptr || !application->application) {
            spdlog::warn("Unable to get parent for window {}.", reported);
            continue;
        }
        if (!(*application)->is_frontmost()) continue;

        Entity taken = entity;
        // The application's own answer wins over the event, which may be out of date. If it gives
        // no answer, the reported window is used.
        if (auto reports = (*application)->focused_window_id(); reports && *reports != reported) {
            auto other = by_id->find(*reports);
            if (other == by_id->end()) continue;
            auto [o_entity, o_window, o_parent, o_unmanaged] = *windows.get(other->second);
            // The replacement must belong to the same application entity; otherwise the event is
            // dropped.
            if (!o_parent || o_parent->parent != parent->parent) continue;
            spdlog::debug("app {} reports window {} focused, not {}; following it", (*application)->name(), *reports,
                          reported);
            taken = o_entity;
        }
        auto [w, w_window, w_parent, w_unmanaged] = *windows.get(taken);
        update_passthrough_bindings(*w_window.window, *application->application, configuration);
        note_unmanaged_front(unmanaged_front, false);

        // Focus on a hidden window brings it back under management. The removal takes effect only
        // after this run, so the focus is queued again and handled in full once Unmanaged is gone.
        if (w_unmanaged && w_unmanaged->reason == Unmanaged::Hidden) {
            commands.entity(w).try_remove<Unmanaged>();
            queue_focus_event(commands, w_window->id());
            continue;
        }

        std::optional<std::uint64_t> holding_strip;
        std::optional<std::uint64_t> active_strip;
        for (auto [strip_entity, strip, active] : strips) {
            if (active && !active_strip) active_strip = strip.get().id;
            // The loop goes on after the holding strip is found, because the active strip may come
            // later and its id is needed below.
            if (holding_strip || !strip.get().contains(w)) continue;
            holding_strip = strip.get().id;
            // Changed only when a tab really moved.
            if (strip.bypass_change_detection().bring_tab_to_front(w)) strip.set_changed();
            // virtual_strip_activated does this too, but only when FocusedMarker is added. Doing
            // it here also covers a window that already has the marker.
            if (!active) commands.entity(strip_entity).try_insert(ActiveWorkspaceMarker{});
        }
        // A managed window that no strip holds is dropped before the history and the marker are
        // touched; an unmanaged one may go on without a strip.
        if (!holding_strip && !w_unmanaged) continue;

        // A floating window is usually in no strip, so it is remembered under the active one: with
        // strip 3 active, it goes into the floating slot of strip 3.
        const std::optional<std::uint64_t> key = holding_strip ? holding_strip : active_strip;
        if (key) {
            FocusHistory::Slots& slots = history->strips[*key];
            if (!w_unmanaged) {
                slots.tiled = w;
            } else if (w_unmanaged->reason == Unmanaged::Floating) {
                slots.floating = w;
            }
        }

        bool restore_names_window = false;
        for (auto [marker_entity, marker] : restoring) {
            if (marker.window == w) {
                restore_names_window = true;
            } else if (std::find(restores_gone.begin(), restores_gone.end(), marker_entity) == restores_gone.end()) {
                // Despawning is deferred, so a later event in this run still meets the same
                // marker. The list keeps it from being despawned twice.
                restores_gone.push_back(marker_entity);
                commands.entity(marker_entity).try_despawn();
            }
        }

        // A repeated report for the window already pending adds no marker, so the systems that
        // wait for an added FocusedMarker would not react. The window is therefore made visible
        // directly, unless a restore names it, the reshuffle is to be skipped or the engine is
        // still initializing.
        if (pending != w) {
            pending = w;
        } else if (!restore_names_window && !skip_reshuffle->skip && !initializing) {
            ensure_visible(commands, w);
        }
    }

    // The window lookup below is dereferenced unchecked, so the entity must still be in the query.
    // Inserting the marker is enough to move the focus: maintain_focus_singleton takes it from the
    // previous holder.
    if (pending && pending != focused_before && windows.contains(*pending)) {
        commands.entity(*pending).try_insert(FocusedMarker{});
        auto [e, window, parent, unmanaged] = *windows.get(*pending);
        spdlog::debug("window {} ({}) focused.", window->id(), e.to_string());
    }
}

}  // namespace korvix_engine::focus
