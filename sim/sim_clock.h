#pragma once
// The desktop's time as one client reads it: in virtual time a sleep moves the
// clock (and runs what falls due) instead of blocking.

#include "engine/platform/macos/clock_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

class SimClock final : public macos::ClockPort {
public:
    explicit SimClock(SimClient& client) : client_(client) {}

    macos::Instant now() override;
    void sleep_for(macos::Duration duration) override;

private:
    SimClient& client_;
};

}  // namespace korvix::sim
