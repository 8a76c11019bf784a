/*
 * Keeps workspace observers in the desktop's shared list and answers system facts from its state.
 * Callback and observer pointer stay in the client's table, and the desktop knows them by token.
 */
#include "sim/sim_workspace.h"

#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

void SimWorkspace::add_observer(macos::NotificationCenter center, std::string_view name,
                                macos::NotificationCallback callback, void* observer) {
    if (!callback) return;
    add_observer_with_token(center, name, client_.side().callbacks().add(callback, observer));
}

void SimWorkspace::remove_observer(macos::NotificationCenter center, void* observer) {
    // One observer pointer can stand behind several tokens, one for each add. All are tried, but
    // entries at other centres stay.
    for (std::uint64_t token : client_.side().callbacks().tokens_with(observer))
        remove_observer_with_token(center, token);
}

void SimWorkspace::add_observer_with_token(macos::NotificationCenter center, std::string_view name,
                                           std::uint64_t callback) {
    auto s = client_.world();
    s->workspace_observers.push_back({client_.id(), center, std::string(name), callback});
}

void SimWorkspace::remove_observer_with_token(macos::NotificationCenter center,
                                              std::uint64_t callback) {
    auto s = client_.world();
    std::erase_if(s->workspace_observers, [&](const auto& o) {
        return o.client == client_.id() && o.center == center && o.callback == callback;
    });
    // Removing the entry stops new notifications only; those already queued for this client have
    // to be dropped as well.
    s->drop_queued(client_.id(), RemovedNotificationObserver{callback, center});
}

std::optional<std::string> SimWorkspace::user_default_string(std::string_view key) {
    auto s = client_.world_to_read();
    // Light mode has no value at all, so callers must read nullopt as light and not wait for
    // another string.
    if (key == "AppleInterfaceStyle" && s->dark) return std::string("Dark");
    return std::nullopt;
}

macos::OsVersion SimWorkspace::operating_system_version() {
    auto s = client_.world_to_read();
    return s->os_version;
}

bool SimWorkspace::low_power_mode_enabled() {
    auto s = client_.world_to_read();
    return s->low_power;
}

}  // namespace korvix::sim
