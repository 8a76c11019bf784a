#pragma once
// The application's run loop on the simulated desktop, wherever it runs: the
// wake-up is the client queue's listener, and running what is pending turns
// the queued callback records into calls on the calling thread.

#include <functional>

#include "app/core/ports/run_loop_port.h"
#include "sim/client_side.h"

namespace korvix::sim {

class AppRunLoop final : public korvix_app::ports::RunLoopPort {
public:
    explicit AppRunLoop(ClientSide& side) : side_(side) {}
    ~AppRunLoop() override { side_.inbox().set_listener({}); }

    void setWakeUp(std::function<void()> wakeUp) override { side_.inbox().set_listener(std::move(wakeUp)); }
    void runPending() override { side_.next_event(macos::Duration::zero()); }

private:
    ClientSide& side_;
};

}  // namespace korvix::sim
