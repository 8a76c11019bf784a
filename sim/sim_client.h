#pragma once
// One client of a simulated desktop, as its port objects see it: the shared
// desktop, the client's id there and the client's own side. Connects on
// construction; disconnecting on destruction drops every registration, window
// and callback of the client, while the world stays.

#include <memory>
#include <optional>
#include <string>

#include "sim/client_side.h"
#include "sim/sim_desktop.h"

namespace korvix::sim {

class SimClient final : public ClientSide::Desk {
public:
    // `pid`: the client's process; none for this one.
    SimClient(std::shared_ptr<SimDesktop> desktop, std::shared_ptr<ClientInbox> inbox,
              std::string name, std::optional<macos::Pid> pid = std::nullopt);
    ~SimClient();
    SimClient(const SimClient&) = delete;
    SimClient& operator=(const SimClient&) = delete;

    SimDesktop& desktop() { return *desktop_; }
    // The desktop's state, held alone while the answer lives: for calls that change it.
    SimDesktop::Locked world() { return desktop_->lock(); }
    // The state held shared with other readers, const: for calls that only read.
    SimDesktop::Reading world_to_read() { return desktop_->read(); }
    ClientId id() const { return id_; }
    ClientSide& side() { return side_; }

    // The wait of a client in this process: it runs the desktop's due steps and,
    // in virtual time, moves the clock instead of sleeping.
    macos::Instant now() override;
    void wait(macos::Instant deadline) override;
    void tap_verdict(std::uint64_t sequence, bool passed) override;

private:
    std::shared_ptr<SimDesktop> desktop_;
    std::shared_ptr<ClientInbox> inbox_;
    ClientId id_ = 0;
    ClientSide side_;
};

}  // namespace korvix::sim
