#pragma once
// The store's system notifications over the desktop's notification port:
// each observation is one registration in the centre that posts it, and its
// handler runs on the main thread when the run loop delivers the notice.

#include <map>
#include <memory>

#include "app/core/ports/notifications_port.h"
#include "app/core/store/service_interfaces.h"

namespace korvix_ui::delegate {

class PortNotifications final : public korvix_app::store::SystemNotifications {
public:
    explicit PortNotifications(korvix_app::ports::NotificationsPort& port) : port_(port) {}
    ~PortNotifications() override;
    PortNotifications(const PortNotifications&) = delete;
    PortNotifications& operator=(const PortNotifications&) = delete;

    Token addObserver(korvix_app::store::SystemNotification notification, std::function<void()> handler) override;
    void removeObserver(Token token) override;

private:
    struct Observer {
        korvix_app::ports::NotificationCenter center;
        std::function<void()> handler;
    };
    static void deliver(void* observer, const korvix_app::ports::Notification& notification);

    korvix_app::ports::NotificationsPort& port_;
    // Each observer's address is its registration with the port.
    std::map<Token, std::unique_ptr<Observer>> observers_;
    Token next_ = 1;
};

}  // namespace korvix_ui::delegate
