/*
 * Turns the store's notification kinds into registrations with the desktop's port and carries each
 * notice back to its handler. The port takes a plain function and a raw pointer, so every
 * registration shares the static deliver and is told apart by its Observer's address. That address
 * is passed at registration, comes back with the notice and is needed again for removal, so an
 * Observer must outlive its registration.
 */
#include "app/ui/delegate/port_notifications.h"

#include <string_view>
#include <utility>

namespace korvix_ui::delegate {

namespace {

namespace ports = korvix_app::ports;
using korvix_app::store::SystemNotification;

// Sleep, wake, session and application launch or end belong to the workspace centre, the rest to
// the application's own. The centre is kept in the Observer because removal must name it again.
std::pair<ports::NotificationCenter, std::string_view> postedAs(SystemNotification notification) {
    using Center = ports::NotificationCenter;
    namespace name = ports::notification_name;
    switch (notification) {
        case SystemNotification::screenParametersChanged: return {Center::application, name::screenParametersChanged};
        case SystemNotification::applicationDidBecomeActive:
            return {Center::application, name::applicationDidBecomeActive};
        case SystemNotification::currentLocaleChanged: return {Center::application, name::currentLocaleChanged};
        case SystemNotification::willSleep: return {Center::workspace, name::willSleep};
        case SystemNotification::sessionDidResignActive: return {Center::workspace, name::sessionDidResignActive};
        case SystemNotification::sessionDidBecomeActive: return {Center::workspace, name::sessionDidBecomeActive};
        case SystemNotification::didWake: return {Center::workspace, name::didWake};
        case SystemNotification::didLaunchApplication: return {Center::workspace, name::didLaunchApplication};
        case SystemNotification::didTerminateApplication: return {Center::workspace, name::didTerminateApplication};
    }
    // Reached only by a value outside the cases above.
    return {Center::application, {}};
}

}  // namespace

// Runs before observers_ is destroyed, so the port drops each pointer while it is still valid;
// port_ must therefore outlive this object.
PortNotifications::~PortNotifications() {
    for (const auto& [token, observer] : observers_) port_.removeObserver(observer->center, observer.get());
}

PortNotifications::Token PortNotifications::addObserver(SystemNotification notification,
                                                        std::function<void()> handler) {
    const auto [center, name] = postedAs(notification);
    auto observer = std::make_unique<Observer>(Observer{center, std::move(handler)});
    // Moving the unique_ptr into the map below leaves this address unchanged.
    port_.addObserver(center, name, &PortNotifications::deliver, observer.get());
    // Tokens count up from 1 and a removal frees none: after 1 is removed, the next is still 2.
    const Token token = next_++;
    observers_.emplace(token, std::move(observer));
    return token;
}

void PortNotifications::removeObserver(Token token) {
    auto found = observers_.find(token);
    // An unknown or already removed token does nothing.
    if (found == observers_.end()) return;
    // Must precede the erase, which frees the Observer.
    port_.removeObserver(found->second->center, found->second.get());
    observers_.erase(found);
}

void PortNotifications::deliver(void* observer, const ports::Notification&) {
    // A copy: the handler may end its own observation.
    const auto handler = static_cast<Observer*>(observer)->handler;
    handler();
}

}  // namespace korvix_ui::delegate
