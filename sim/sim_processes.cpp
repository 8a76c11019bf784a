/*
 * Answers one client's questions about the simulated processes and keeps its Carbon event handlers
 * and key-value observers. Lookups search the desktop's process table by pid or by serial number.
 * Handlers and observers are registered in two steps: the client's side turns the function and its
 * context into a token, and the desktop's lists store that token with the client id. Removal
 * matches on the client as well, so one client cannot remove what another registered, and it also
 * drops what is still queued.
 */
#include "sim/sim_processes.h"

#include <algorithm>

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace os_status = macos::os_status;
using Impl = SimDesktop::Impl;

// Finds the smallest serial number above `after`, high part first, whatever the table's own order.
// With {0, 5}, {0, 9} and {1, 2}, asking after {0, 5} gives {0, 9}, then {1, 2}, then
// process_not_found. `after` is only compared and never looked up, so a walk goes on even if that
// process has quit.
macos::NextProcessResult SimProcesses::next_process(macos::Psn after) {
    auto s = client_.world_to_read();
    if (auto code = s->failure("GetNextProcess")) return {*code, {}};
    const SimProcess* best = nullptr;
    for (const auto& [pid, p] : s->processes) {
        bool later = p.psn.high > after.high || (p.psn.high == after.high && p.psn.low > after.low);
        bool earlier_than_best = !best || p.psn.high < best->psn.high ||
                                 (p.psn.high == best->psn.high && p.psn.low < best->psn.low);
        if (later && earlier_than_best) best = &p;
    }
    if (!best) return {os_status::process_not_found, {}};
    return {os_status::no_error, best->psn};
}

macos::ProcessPidResult SimProcesses::process_pid(macos::Psn psn) {
    auto s = client_.world_to_read();
    const SimProcess* p = s->find_process(psn);
    if (!p) return {os_status::process_not_found, 0};
    return {os_status::no_error, p->pid};
}

std::optional<std::string> SimProcesses::copy_process_name(macos::Psn psn) {
    auto s = client_.world_to_read();
    const SimProcess* p = s->find_process(psn);
    if (!p) return std::nullopt;
    return p->name;
}

macos::InstallHandlerResult SimProcesses::install_application_event_handler(
    std::span<const macos::EventTypeSpec> types, macos::CarbonEventHandler handler, void* context) {
    // Refused before a token is made; an empty type list is refused later, by the token version.
    if (!handler) return {os_status::param_error, {}};
    return install_application_event_handler_with_token(
        types, client_.side().callbacks().add(handler, context));
}

macos::InstallHandlerResult SimProcesses::install_application_event_handler_with_token(
    std::span<const macos::EventTypeSpec> types, std::uint64_t callback) {
    auto s = client_.world();
    if (auto code = s->failure("InstallEventHandler")) return {*code, {}};
    if (callback == 0 || types.empty()) return {os_status::param_error, {}};
    // The event types are copied, because the span belongs to the caller and the handler outlives
    // this call.
    Impl::CarbonHandler handler{
        {s->new_ref()}, client_.id(), {types.begin(), types.end()}, callback};
    s->carbon_handlers.push_back(handler);
    return {os_status::no_error, handler.ref};
}

macos::OsStatus SimProcesses::remove_event_handler(macos::EventHandlerRef handler) {
    auto s = client_.world();
    auto& list = s->carbon_handlers;
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& h) {
        return h.ref == handler && h.client == client_.id();
    });
    if (it == list.end()) return os_status::param_error;
    list.erase(it);
    // Without this, an event queued before the removal could still reach the handler.
    s->drop_queued(client_.id(), RemovedEventHandler{handler});
    return os_status::no_error;
}

// Reads the event alone, so it still answers when the process has since left the table.
macos::EventPsnResult SimProcesses::event_psn_parameter(const macos::CarbonEvent& event) {
    if (!event.psn) return {os_status::event_parameter_not_found, {}};
    return {os_status::no_error, *event.psn};
}

std::optional<macos::RunningApplication> SimProcesses::running_application(macos::Pid pid) {
    auto s = client_.world_to_read();
    const SimProcess* p = s->find_process(pid);
    // A process can be in the table without an NSRunningApplication: next_process still lists it,
    // but this call and the bundle identifier search pass it over.
    if (!p || !p->has_running_application) return std::nullopt;
    return macos::RunningApplication{p->pid, p->bundle_id, p->activation_policy,
                                     p->finished_launching};
}

std::vector<macos::Pid> SimProcesses::running_applications_with_bundle_identifier(
    std::string_view bundle_identifier) {
    auto s = client_.world_to_read();
    std::vector<macos::Pid> out;
    for (const auto& [pid, p] : s->processes)
        if (p.has_running_application && p.bundle_id && *p.bundle_id == bundle_identifier)
            out.push_back(pid);
    return out;
}

bool SimProcesses::add_kvo_observer(macos::Pid pid, std::string_view key_path,
                                    std::uint32_t options, macos::KvoCallback callback,
                                    void* observer, void* context) {
    if (!callback) return false;
    std::uint64_t token = client_.side().callbacks().add(callback, observer, context);
    // The token call's hold on the world ends when it returns, so the callback below runs outside
    // it.
    KvoAddResult result = add_kvo_observer_with_token(pid, key_path, options, token);
    // The initial value is told inside the registering call, as on the real system.
    if (result.added && result.initial) callback(observer, key_path, pid, *result.initial, context);
    return result.added;
}

// The callback is not among the arguments, so several tokens may share this observer and context.
// All are tried, and the pid and key path decide which entries go; the result is true if at least
// one did.
bool SimProcesses::remove_kvo_observer(macos::Pid pid, std::string_view key_path, void* observer,
                                       void* context) {
    bool removed = false;
    for (std::uint64_t token : client_.side().callbacks().tokens_with(observer, context))
        removed |= remove_kvo_observer_with_token(pid, key_path, token);
    return removed;
}

KvoAddResult SimProcesses::add_kvo_observer_with_token(macos::Pid pid, std::string_view key_path,
                                                       std::uint32_t options,
                                                       std::uint64_t callback) {
    auto s = client_.world();
    SimProcess* p = s->find_process(pid);
    if (!p || !p->has_running_application) return {};
    s->kvos.push_back({client_.id(), pid, std::string(key_path), callback});
    // Without the initial option the second field stays empty, and add_kvo_observer then makes no
    // call.
    KvoAddResult result{true, std::nullopt};
    if (options & macos::kvo_option::initial) {
        macos::KvoChange change;
        // The value is sent as a number: 1 or 0 for finishedLaunching, the policy itself for
        // activationPolicy. Any other key path is still registered, but its initial change carries
        // no new value set here.
        if (key_path == "finishedLaunching") change.new_value = p->finished_launching ? 1 : 0;
        if (key_path == "activationPolicy") change.new_value = p->activation_policy;
        result.initial = change;
    }
    return result;
}

bool SimProcesses::remove_kvo_observer_with_token(macos::Pid pid, std::string_view key_path,
                                                  std::uint64_t callback) {
    auto s = client_.world();
    auto& list = s->kvos;
    // All four fields must match, so the same callback observing another key path or process keeps
    // its entry.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& k) {
        return k.client == client_.id() && k.pid == pid && k.key_path == key_path &&
               k.callback == callback;
    });
    if (it == list.end()) return false;
    list.erase(it);
    s->drop_queued(client_.id(), RemovedKvoObserver{callback, pid, std::string(key_path)});
    return true;
}

}  // namespace korvix::sim
