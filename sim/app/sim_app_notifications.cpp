/*
 * Records which client observes which notification name in which center, and takes those records
 * out again. Adding stores a callback token, and removal finds the tokens through the observer
 * pointer.
 */
#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

void SimAppNotifications::addObserver(app_ports::NotificationCenter center, std::string_view name,
                                      app_ports::NotificationCallback callback, void* observer) {
    if (!callback) return;
    add_observer_with_token(center, name, client_.side().callbacks().add(callback, observer));
}

void SimAppNotifications::removeObserver(app_ports::NotificationCenter center, void* observer) {
    // One observer may have been added several times, so each of its tokens is removed; its
    // entries in other centers stay.
    for (std::uint64_t token : client_.side().callbacks().tokens_with(observer))
        remove_observer_with_token(center, token);
}

void SimAppNotifications::add_observer_with_token(app_ports::NotificationCenter center, std::string_view name,
                                                  std::uint64_t callback) {
    auto s = client_.world();
    s->app.observers.push_back({client_.id(), center, std::string(name), callback});
}

void SimAppNotifications::remove_observer_with_token(app_ports::NotificationCenter center,
                                                     std::uint64_t callback) {
    auto s = client_.world();
    std::erase_if(s->app.observers, [&](const AppNotificationObserver& o) {
        return o.client == client_.id() && o.center == center && o.callback == callback;
    });
    // Deliveries already queued are dropped too, or the observer could still be called after its
    // removal.
    s->drop_queued(client_.id(), RemovedAppNotificationObserver{callback, center});
}

}  // namespace korvix::sim
