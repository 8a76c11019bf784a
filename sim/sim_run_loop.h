#pragma once
// The application object and the main run loop of one client of the simulated
// desktop. Every due callback of the client runs inside next_event, on the
// thread that waits.

#include "engine/platform/macos/run_loop_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

class SimRunLoop final : public macos::RunLoopPort {
public:
    explicit SimRunLoop(SimClient& client) : client_(client) {}

    void set_activation_policy(int policy) override;
    void finish_launching() override;
    void application_load() override {}
    std::optional<macos::AppEvent> next_event(macos::Duration timeout) override;
    void send_event(const macos::AppEvent& event) override;
    void update_windows() override;
    std::optional<macos::AppEvent> make_other_event(std::uint32_t type, macos::Point location,
                                                    std::uint64_t flags, double timestamp,
                                                    std::int64_t window_number,
                                                    std::int16_t subtype, std::int64_t data1,
                                                    std::int64_t data2) override;
    void post_event(const macos::AppEvent& event, bool at_start) override;
    void add_source(macos::RunLoopSourceRef source, macos::RunLoopMode mode) override;
    void remove_source(macos::RunLoopSourceRef source, macos::RunLoopMode mode) override;
    void invalidate_source(macos::RunLoopSourceRef source) override;

private:
    SimClient& client_;
};

}  // namespace korvix::sim
