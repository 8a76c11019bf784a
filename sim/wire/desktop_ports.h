#pragma once
// The desktop a program runs on. With KORVIX_SIM_SOCKET set, the korvix-sim daemon
// listening there; without it, a simulated desktop inside this process, holding the
// default world. The caller gets the ports and nothing that tells the two apart.

#include <functional>
#include <memory>

#include "app/core/ports/app_ports.h"
#include "base/result.h"
#include "engine/platform/macos/ports.h"

namespace korvix::sim {

// `on_lost` runs once, on another thread, if the daemon goes away.
korvix::Result<std::unique_ptr<korvix_engine::platform::macos::Ports>> open_desktop_ports(
    std::function<void()> on_lost = {});

// The same choice for the menu-bar application: its ports on the daemon, or
// on a desktop of its own in this process holding the default world.
korvix::Result<std::unique_ptr<korvix_app::ports::AppPorts>> open_app_desktop_ports(
    std::function<void()> on_lost = {});

}  // namespace korvix::sim
