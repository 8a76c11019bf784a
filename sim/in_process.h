#pragma once
// The ports of one client, connected straight to a SimDesktop in this process
// (SimPorts, see sim_ports.h). Tests hold the desktop (to drive it) and the ports
// (to hand to the code under test).

#include <memory>
#include <string>

#include "engine/platform/macos/ports.h"
#include "sim/sim_desktop.h"

namespace korvix::sim {

class InProcessPorts : public macos::Ports {
public:
    virtual ClientId client_id() const = 0;
    // Events posted to this client's application object (for counting wake-ups).
    virtual std::uint64_t posted_events() = 0;
};

// Connects a new client; dropping the ports disconnects it.
std::unique_ptr<InProcessPorts> connect_in_process(std::shared_ptr<SimDesktop> desktop,
                                                   std::string client_name = "engine");

}  // namespace korvix::sim
