#pragma once
// The application object itself (NSApplication): its activation policy (Dock
// icon and menu bar, or a menu-bar-only accessory), whether it is the active
// application, its menus in the menu bar, and the Apple event it is handling
// (at start-up, the one that launched it).

#include <optional>
#include <vector>

#include "app/core/ports/main_menu.h"
#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

class ApplicationPort {
public:
    virtual ~ApplicationPort() = default;
    // setActivationPolicy: false when the system refused it.
    virtual bool setActivationPolicy(ActivationPolicy policy) = 0;
    virtual ActivationPolicy activationPolicy() = 0;
    // NSApp.isActive.
    virtual bool isActive() = 0;
    // NSApp activate: brings the application in front.
    virtual void activate() = 0;

    // NSApp.mainMenu: replaces every menu of the application.
    virtual void setMainMenu(const std::vector<Menu>& menus) = 0;
    // The items' target: hears every item chosen; none stops it.
    virtual void setMenuActionHandler(MenuActionHandler handler, void* context) = 0;
    // NSAppleEventManager currentAppleEvent: while the application starts, the
    // open-application event that launched it; none when it was started
    // without one (from a shell).
    virtual std::optional<AppleEvent> currentAppleEvent() = 0;
};

}  // namespace korvix_app::ports
