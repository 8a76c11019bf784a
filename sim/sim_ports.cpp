/*
 * Sets up one client's ports: the constructor only builds the client they share, and
 * connect_in_process gives it a new inbox and no pid.
 */
#include "sim/sim_ports.h"

namespace korvix::sim {

SimPorts::SimPorts(std::shared_ptr<SimDesktop> desktop, std::shared_ptr<ClientInbox> inbox,
                   std::string client_name, std::optional<macos::Pid> pid)
    : client_(std::move(desktop), std::move(inbox), std::move(client_name), pid) {}

std::unique_ptr<InProcessPorts> connect_in_process(std::shared_ptr<SimDesktop> desktop,
                                                   std::string client_name) {
    return std::make_unique<SimPorts>(std::move(desktop), std::make_shared<ClientInbox>(),
                                      std::move(client_name));
}

}  // namespace korvix::sim
