/*
 * Forwards a client's clock, waits and tap verdicts to the shared desktop, under the id that
 * connect gives it.
 */
#include "sim/sim_client.h"

#include <unistd.h>

#include "sim/sim_input_tap.h"

namespace korvix::sim {

SimClient::SimClient(std::shared_ptr<SimDesktop> desktop, std::shared_ptr<ClientInbox> inbox,
                     std::string name, std::optional<macos::Pid> pid)
    : desktop_(std::move(desktop)), inbox_(std::move(inbox)), side_(*inbox_, *this) {
    // The parameter was moved from in the initialisers, so connect gets its share of the inbox
    // from the member.
    id_ = desktop_->connect(inbox_, std::move(name), pid.value_or(macos::Pid(::getpid())));
}

SimClient::~SimClient() { desktop_->disconnect(id_); }

macos::Instant SimClient::now() { return desktop_->clock().now(); }

void SimClient::wait(macos::Instant deadline) { desktop_->wait_for_client(id_, *inbox_, deadline); }

void SimClient::tap_verdict(std::uint64_t sequence, bool passed) {
    SimInputTap(*this).tap_verdict(sequence, passed);
}

}  // namespace korvix::sim
