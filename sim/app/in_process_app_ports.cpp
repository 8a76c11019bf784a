/*
 * Builds the application's ports on a shared desktop, giving each connection a new callback inbox
 * of its own, and hands the caller sole ownership of the result.
 */
#include "sim/app/in_process_app_ports.h"

namespace korvix::sim {

InProcessAppPorts::InProcessAppPorts(std::shared_ptr<SimDesktop> desktop, std::string clientName)
    : ports_(std::move(desktop), std::make_shared<ClientInbox>(), std::move(clientName)) {}

std::unique_ptr<InProcessAppPorts> connect_app_in_process(std::shared_ptr<SimDesktop> desktop,
                                                          std::string clientName) {
    return std::make_unique<InProcessAppPorts>(std::move(desktop), std::move(clientName));
}

}  // namespace korvix::sim
