#pragma once
// The desktop a program runs on. With KORVIX_SIM_SOCKET set, the korvix-sim daemon
// listening there; without it, a simulated desktop inside this process, holding the
// default world. The caller gets the ports and nothing that tells the two apart.

#include <functional>
#include <memory>

#include "base/result.h"
#include "engine/platform/macos/ports.h"

namespace korvix::sim {

// `on_lost` runs once, on another thread, if the daemon goes away.
korvix::Result<std::unique_ptr<korvix_engine::platform::macos::Ports>> open_desktop_ports(
    std::function<void()> on_lost = {});

}  // namespace korvix::sim
