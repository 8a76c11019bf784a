#include "sim/wire/desktop_ports.h"

#include <cstdlib>

#include "sim/app/in_process_app_ports.h"
#include "sim/in_process.h"
#include "sim/wire/wire_client.h"

namespace korvix::sim {

namespace {

// The daemon at KORVIX_SIM_SOCKET; no connection (and no error) when it is unset.
korvix::Result<std::shared_ptr<wire::WireConnection>> connect_to_daemon(std::function<void()> on_lost) {
    const char* socket = std::getenv("KORVIX_SIM_SOCKET");
    if (!socket || !*socket) return std::shared_ptr<wire::WireConnection>();
    auto connection = wire::WireConnection::open(socket);
    if (!connection)
        return korvix::fail("cannot reach the simulated desktop (KORVIX_SIM_SOCKET): " +
                            connection.error().message);
    if (on_lost) (*connection)->on_lost(std::move(on_lost));
    return *connection;
}

// A desktop of the program's own, with the default world: nobody reads its
// logs of calls and inputs, which a long run would fill.
std::shared_ptr<SimDesktop> own_desktop() {
    auto desktop = std::make_shared<SimDesktop>(default_world(), false);
    desktop->keep_log_entries(0);
    return desktop;
}

}  // namespace

korvix::Result<std::unique_ptr<macos::Ports>> open_desktop_ports(std::function<void()> on_lost) {
    auto connection = connect_to_daemon(std::move(on_lost));
    if (!connection) return korvix::fail(connection.error().message);
    if (*connection) return wire::wire_ports(*connection);
    std::unique_ptr<macos::Ports> ports = connect_in_process(own_desktop());
    return ports;
}

korvix::Result<std::unique_ptr<korvix_app::ports::AppPorts>> open_app_desktop_ports(
    std::function<void()> on_lost) {
    auto connection = connect_to_daemon(std::move(on_lost));
    if (!connection) return korvix::fail(connection.error().message);
    if (*connection) return wire::wire_app_ports(*connection);
    std::unique_ptr<korvix_app::ports::AppPorts> ports = connect_app_in_process(own_desktop());
    return ports;
}

}  // namespace korvix::sim
