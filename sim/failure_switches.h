#pragma once
// The calls a test made fail (SimDesktop::fail): by call name, or by call and
// qualifier ("AXUIElementCopyAttributeValue:AXWindows"). A switch that fires a
// number of times counts down as calls take it, and calls that only read the
// desktop take it side by side, so the switches keep a lock of their own.

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "sim/sim_state.h"

namespace korvix::sim {

class FailureSwitches {
public:
    void set(std::string call, FailureSwitch failure);
    void clear();
    // The status the call answers, if it is switched to fail now; a switch for
    // the qualified name comes first. Taking it counts it down.
    std::optional<std::int32_t> take(std::string_view call, std::string_view qualifier = {});

private:
    std::mutex mutex_;
    std::map<std::string, FailureSwitch, std::less<>> switches_;
    // Read without the lock on every call: nearly always there is no switch at all.
    std::atomic<bool> any_{false};
};

}  // namespace korvix::sim
