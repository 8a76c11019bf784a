#pragma once
// The application object itself (NSApplication): its activation policy (Dock
// icon and menu bar, or a menu-bar-only accessory) and whether it is the
// active application.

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
};

}  // namespace korvix_app::ports
