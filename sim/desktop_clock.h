#pragma once
// The desktop's time. Real mode follows the steady clock; virtual mode only moves
// when told to (or when a client waits or sleeps), so tests run thousands of
// frames in milliseconds and always the same way.

#include <atomic>
#include <chrono>

#include "engine/platform/macos/types.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;

class DesktopClock {
public:
    explicit DesktopClock(bool virtual_time);

    bool is_virtual() const { return virtual_; }
    macos::Instant now() const;
    // Virtual mode: moves time forward (never back). Real mode: does nothing.
    void advance_to(macos::Instant when);
    void advance(macos::Duration by);

private:
    bool virtual_;
    // Virtual time starts at an arbitrary but fixed instant so it never reads as 0.
    std::atomic<std::int64_t> virtual_ns_{std::int64_t(1'000'000'000'000)};
};

}  // namespace korvix::sim
