#pragma once
// Event taps as the simulated desktop answers one client. An injected event
// visits every enabled tap in order (see sim_input.cpp); the client's answer for
// it comes back through tap_verdict.

#include "engine/platform/macos/input_tap_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;
class SimClient;

class SimInputTap final : public macos::InputTapPort {
public:
    explicit SimInputTap(SimClient& client) : client_(client) {}

    std::optional<macos::TapRef> tap_create(macos::TapLocation location,
                                            macos::TapPlacement placement,
                                            macos::TapOptions options, std::uint64_t mask,
                                            macos::TapCallback callback, void* user) override;
    void tap_enable(macos::TapRef tap, bool enable) override;
    bool tap_is_enabled(macos::TapRef tap) override;
    bool port_is_valid(macos::TapRef tap) override;
    void port_invalidate(macos::TapRef tap) override;
    std::optional<macos::RunLoopSourceRef> create_run_loop_source(macos::TapRef tap) override;
    void tap_release(macos::TapRef tap) override;
    std::optional<macos::GestureEvent> convert_to_gesture(const macos::CgEvent& event) override;

    // The desktop's half of tap_create: the client keeps the callback and its
    // context and passes their token (over the wire, too).
    std::optional<macos::TapRef> tap_create_with_token(macos::TapLocation location,
                                                       macos::TapPlacement placement,
                                                       macos::TapOptions options,
                                                       std::uint64_t mask, std::uint64_t callback);
    // The client's answer for an event it was shown: passed on or consumed.
    void tap_verdict(std::uint64_t sequence, bool passed);

private:
    SimClient& client_;
};

}  // namespace korvix::sim
