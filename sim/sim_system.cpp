// Displays, processes, workspace notifications, defaults and the run loop as the
// simulated desktop answers them.

#include <algorithm>

#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace cg_error = macos::cg_error;
namespace os_status = macos::os_status;

// ---- displays ----------------------------------------------------------------------

macos::ActiveDisplaysResult SimDesktop::dp_active_display_list(ClientId) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    // An armed failure switch for this call wins over everything else: its code is returned and
    // the list stays empty.
    if (auto code = s.failure("CGGetActiveDisplayList")) return {*code, {}};
    // The main display comes first, as on the real system.
    macos::ActiveDisplaysResult result;
    result.displays.push_back(s.main_display);
    // The main display is already in the list, so it is skipped here and appears once. With
    // displays 1, 2 and 3 and 2 as main, the answer starts with 2, and 1 and 3 follow in the map's
    // own order.
    for (const auto& [id, d] : s.displays)
        if (id != s.main_display) result.displays.push_back(id);
    return result;
}

std::optional<macos::Rect> SimDesktop::dp_display_bounds(ClientId, macos::DisplayId display) {
    std::lock_guard lock(mutex_);
    // The display number goes along with the call's name, so a test can fail this query for one
    // display and leave the others answering. The code itself is dropped: a caller sees the same
    // empty answer as for an unknown display.
    if (impl_->failure("CGDisplayBounds", std::to_string(display))) return std::nullopt;
    SimDisplay* d = impl_->find_display(display);
    if (!d) return std::nullopt;
    return d->bounds;
}

std::optional<macos::Uuid> SimDesktop::dp_create_uuid_from_display_id(ClientId,
                                                                      macos::DisplayId display) {
    std::lock_guard lock(mutex_);
    if (impl_->failure("CGDisplayCreateUUIDFromDisplayID", std::to_string(display)))
        return std::nullopt;
    SimDisplay* d = impl_->find_display(display);
    if (!d) return std::nullopt;
    return d->uuid;
}

macos::DisplayId SimDesktop::dp_display_id_from_uuid(ClientId, const macos::Uuid& uuid) {
    std::lock_guard lock(mutex_);
    // The displays are keyed by number, so a UUID has to be searched for. The result 0 means that
    // no display matched.
    for (const auto& [id, d] : impl_->displays)
        if (d.uuid == uuid) return id;
    return 0;
}

macos::CgError SimDesktop::dp_register_reconfiguration_callback(ClientId c,
                                                                std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("CGDisplayRegisterReconfigurationCallback")) return *code;
    // Token 0 stands for no callback and is refused before anything is stored. Equal registrations
    // are not merged, so registering twice needs two removals.
    if (callback == 0) return cg_error::illegal_argument;
    impl_->reconfigurations.push_back({c, callback});
    return cg_error::success;
}

macos::CgError SimDesktop::dp_remove_reconfiguration_callback(ClientId c, std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    auto& list = impl_->reconfigurations;
    // Tokens are numbered in each client's own table, so two clients may hold the same number. The
    // client has to match as well, or one could remove the other's callback.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& r) { return r.client == c && r.callback == callback; });
    if (it == list.end()) return cg_error::illegal_argument;
    list.erase(it);
    // A change may already be queued for this callback. It is dropped under the same lock as the
    // removal, so that the client is not called after it asked to stop.
    impl_->drop_queued(c, RemovedReconfigurationCallback{callback});
    return cg_error::success;
}

macos::CgError SimDesktop::dp_set_local_events_suppression_interval(ClientId, double seconds) {
    // Only the sign is checked, and zero is accepted. The interval is not kept, and since no
    // shared state is touched no lock is needed.
    return seconds < 0 ? cg_error::illegal_argument : cg_error::success;
}

macos::CgError SimDesktop::dp_warp_mouse_cursor_position(ClientId, macos::Point point) {
    std::lock_guard lock(mutex_);
    if (auto code = impl_->failure("CGWarpMouseCursorPosition")) return *code;
    // The point is stored as given, without fitting it to a display. Each successful warp is also
    // added to a list, while a failing one returns earlier and changes neither.
    impl_->cursor = point;
    impl_->cursor_warps.push_back(point);
    return cg_error::success;
}

macos::CgError SimDesktop::dp_associate_mouse_and_cursor_position(ClientId, bool connected) {
    std::lock_guard lock(mutex_);
    impl_->cursor_associated = connected;
    return cg_error::success;
}

std::vector<macos::ScreenInfo> SimDesktop::dp_screens(ClientId) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    std::vector<macos::ScreenInfo> out;
    // SimDisplay keeps its bounds with a top-left origin, while AppKit measures from the bottom
    // left. Both the full and the visible frame are converted here, so callers must not convert
    // them again.
    auto add = [&](const SimDisplay& d) {
        out.push_back({d.id, s.to_appkit(d.bounds), s.to_appkit(s.visible_frame(d)),
                       d.safe_area_top, d.scale});
    };
    // The main display has to be an entry of the map, since at() throws otherwise. It is added
    // first and skipped in the loop below.
    add(s.displays.at(s.main_display));
    for (const auto& [id, d] : s.displays)
        if (id != s.main_display) add(d);
    return out;
}

// ---- processes -----------------------------------------------------------------------

macos::NextProcessResult SimDesktop::pr_next_process(ClientId, macos::Psn after) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("GetNextProcess")) return {*code, {}};
    // Finds the smallest serial number above the given one, comparing the high part first and then
    // the low. With (0,5), (0,9) and (1,2), asking after (0,5) gives (0,9), and asking after that
    // gives (1,2). The map is ordered by something else, so the whole of it is scanned for each
    // step.
    const SimProcess* best = nullptr;
    for (const auto& [pid, p] : s.processes) {
        // The comparison is strict, so a walk moves on from the process it was given. That process
        // need not exist any more: a walk survives its exit between two calls.
        bool later = p.psn.high > after.high || (p.psn.high == after.high && p.psn.low > after.low);
        bool earlier_than_best = !best || p.psn.high < best->psn.high ||
                                 (p.psn.high == best->psn.high && p.psn.low < best->psn.low);
        if (later && earlier_than_best) best = &p;
    }
    // The end of the walk is reported as an error status, and callers looping over processes stop
    // on it.
    if (!best) return {os_status::process_not_found, {}};
    return {os_status::no_error, best->psn};
}

macos::ProcessPidResult SimDesktop::pr_process_pid(ClientId, macos::Psn psn) {
    std::lock_guard lock(mutex_);
    SimProcess* p = impl_->find_process(psn);
    if (!p) return {os_status::process_not_found, 0};
    return {os_status::no_error, p->pid};
}

std::optional<std::string> SimDesktop::pr_copy_process_name(ClientId, macos::Psn psn) {
    std::lock_guard lock(mutex_);
    SimProcess* p = impl_->find_process(psn);
    if (!p) return std::nullopt;
    return p->name;
}

macos::InstallHandlerResult SimDesktop::pr_install_application_event_handler(
    ClientId c, std::span<const macos::EventTypeSpec> types, std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    if (auto code = s.failure("InstallEventHandler")) return {*code, {}};
    // This check comes after the failure switch, so an armed failure is seen even with bad
    // arguments.
    if (callback == 0 || types.empty()) return {os_status::param_error, {}};
    // The event types are copied because the span only views the caller's memory, and the handler
    // outlives this call. The fresh reference is what the client later hands to
    // pr_remove_event_handler.
    Impl::CarbonHandler handler{{s.new_ref()}, c, {types.begin(), types.end()}, callback};
    s.carbon_handlers.push_back(handler);
    return {os_status::no_error, handler.ref};
}

macos::OsStatus SimDesktop::pr_remove_event_handler(ClientId c, macos::EventHandlerRef handler) {
    std::lock_guard lock(mutex_);
    auto& list = impl_->carbon_handlers;
    // Both the reference and its owner must match, so a client that passes another's handler gets
    // param_error and the handler stays.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const auto& h) { return h.ref == handler && h.client == c; });
    if (it == list.end()) return os_status::param_error;
    list.erase(it);
    impl_->drop_queued(c, RemovedEventHandler{handler});
    return os_status::no_error;
}

std::optional<macos::RunningApplication> SimDesktop::pr_running_application(ClientId,
                                                                            macos::Pid pid) {
    std::lock_guard lock(mutex_);
    SimProcess* p = impl_->find_process(pid);
    // A process may exist without a running application. It is still found by pr_next_process and
    // pr_process_pid, but answers none here.
    if (!p || !p->has_running_application) return std::nullopt;
    return macos::RunningApplication{p->pid, p->bundle_id, p->activation_policy,
                                     p->finished_launching};
}

std::vector<macos::Pid> SimDesktop::pr_running_applications_with_bundle_identifier(
    ClientId, std::string_view bundle_identifier) {
    std::lock_guard lock(mutex_);
    std::vector<macos::Pid> out;
    // Several processes may share a bundle identifier, and each of them is listed. The identifier
    // is tested for presence before it is read, as a process may have none.
    for (const auto& [pid, p] : impl_->processes)
        if (p.has_running_application && p.bundle_id && *p.bundle_id == bundle_identifier)
            out.push_back(pid);
    return out;
}

KvoAddResult SimDesktop::pr_add_kvo_observer(ClientId c, macos::Pid pid, std::string_view key_path,
                                             std::uint32_t options, std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    Impl& s = *impl_;
    SimProcess* p = s.find_process(pid);
    if (!p || !p->has_running_application) return {};
    // The observer is stored and the initial value read under one lock, so no change can slip in
    // between the two.
    s.kvos.push_back({c, pid, std::string(key_path), callback});
    KvoAddResult result{true, std::nullopt};
    // The initial value goes back with the result instead of through the queue. A process that has
    // finished launching gives 1 for "finishedLaunching". Any other key path than the two below
    // still gets a change, but with no value filled in.
    if (options & macos::kvo_option::initial) {
        macos::KvoChange change;
        if (key_path == "finishedLaunching") change.new_value = p->finished_launching ? 1 : 0;
        if (key_path == "activationPolicy") change.new_value = p->activation_policy;
        result.initial = change;
    }
    return result;
}

bool SimDesktop::pr_remove_kvo_observer(ClientId c, macos::Pid pid, std::string_view key_path,
                                        std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    auto& list = impl_->kvos;
    // The same callback may watch several key paths or processes, so all four parts identify an
    // observer. The options given when adding play no part.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& k) {
        return k.client == c && k.pid == pid && k.key_path == key_path && k.callback == callback;
    });
    if (it == list.end()) return false;
    list.erase(it);
    impl_->drop_queued(c, RemovedKvoObserver{callback, pid, std::string(key_path)});
    return true;
}

// ---- workspace and defaults --------------------------------------------------------

void SimDesktop::wk_add_observer(ClientId c, macos::NotificationCenter center,
                                 std::string_view name, std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    impl_->workspace_observers.push_back({c, center, std::string(name), callback});
}

void SimDesktop::wk_remove_observer(ClientId c, macos::NotificationCenter center,
                                    std::uint64_t callback) {
    std::lock_guard lock(mutex_);
    // Unlike the removals above, this takes out all matching entries, whatever notification name
    // they were added for. A callback added for two names in one center is gone after one call,
    // and finding nothing is not reported.
    std::erase_if(impl_->workspace_observers, [&](const auto& o) {
        return o.client == c && o.center == center && o.callback == callback;
    });
    impl_->drop_queued(c, RemovedNotificationObserver{callback, center});
}

std::optional<std::string> SimDesktop::wk_user_default_string(ClientId, std::string_view key) {
    std::lock_guard lock(mutex_);
    // macOS has this key only in dark mode, so light mode is answered by its absence, not by
    // another string. Other keys are absent too.
    if (key == "AppleInterfaceStyle" && impl_->dark) return std::string("Dark");
    return std::nullopt;
}

macos::OsVersion SimDesktop::wk_operating_system_version(ClientId) {
    std::lock_guard lock(mutex_);
    return impl_->os_version;
}

bool SimDesktop::wk_low_power_mode_enabled(ClientId) {
    std::lock_guard lock(mutex_);
    return impl_->low_power;
}

// ---- run loop ------------------------------------------------------------------------

void SimDesktop::rl_set_activation_policy(ClientId c, int policy) {
    std::lock_guard lock(mutex_);
    // An unknown client is passed over in silence, here and in the run loop calls below. The
    // policy lands in the client's own record, and no SimProcess is changed here.
    if (Impl::Client* client = impl_->client(c)) client->activation_policy = policy;
}

void SimDesktop::rl_finish_launching(ClientId c) {
    std::lock_guard lock(mutex_);
    if (Impl::Client* client = impl_->client(c)) client->finished_launching = true;
}

void SimDesktop::rl_send_event(ClientId c, const macos::AppEvent&) {
    std::lock_guard lock(mutex_);
    // The event is only counted; its contents are not looked at.
    if (Impl::Client* client = impl_->client(c)) ++client->events_sent;
}

void SimDesktop::rl_update_windows(ClientId c) {
    std::lock_guard lock(mutex_);
    if (Impl::Client* client = impl_->client(c)) ++client->windows_updated;
}

std::optional<macos::AppEvent> SimDesktop::rl_make_other_event(ClientId,
                                                               const macos::AppEvent& event) {
    std::lock_guard lock(mutex_);
    // Without an armed failure the event comes back unchanged.
    if (impl_->failure("NSEvent.otherEventWithType")) return std::nullopt;
    return event;
}

void SimDesktop::rl_add_source(ClientId c, macos::RunLoopSourceRef source, macos::RunLoopMode) {
    std::lock_guard lock(mutex_);
    // A source must be known and belong to this client, or the call does nothing. The mode is
    // ignored: one flag covers all modes, so adding a source in two modes and removing it from one
    // leaves it removed.
    auto it = impl_->sources.find(source.id);
    if (it != impl_->sources.end() && it->second.client == c) it->second.added = true;
}

void SimDesktop::rl_remove_source(ClientId c, macos::RunLoopSourceRef source, macos::RunLoopMode) {
    std::lock_guard lock(mutex_);
    // Only the flag is cleared. The entry stays, so the source can be added again.
    auto it = impl_->sources.find(source.id);
    if (it != impl_->sources.end() && it->second.client == c) it->second.added = false;
}

void SimDesktop::rl_invalidate_source(ClientId c, macos::RunLoopSourceRef source) {
    std::lock_guard lock(mutex_);
    // This flag is separate from the one for being added, which keeps its value. Adding the source
    // again does not make it valid.
    auto it = impl_->sources.find(source.id);
    if (it != impl_->sources.end() && it->second.client == c) it->second.valid = false;
}

}  // namespace korvix::sim
