/*
 * Reads the steady clock in real mode; in virtual mode, answers an atomic nanosecond count that
 * the advance calls only ever raise.
 */
#include "sim/desktop_clock.h"

namespace korvix::sim {

DesktopClock::DesktopClock(bool virtual_time) : virtual_(virtual_time) {}

macos::Instant DesktopClock::now() const {
    if (!virtual_)
        return std::chrono::time_point_cast<macos::Duration>(std::chrono::steady_clock::now());
    return macos::Instant(macos::Duration(virtual_ns_.load()));
}

void DesktopClock::advance_to(macos::Instant when) {
    if (!virtual_) return;
    std::int64_t target = when.time_since_epoch().count();
    std::int64_t current = virtual_ns_.load();
    // A failed exchange reloads current, so the loop ends once this thread or another has reached
    // the target.
    while (current < target && !virtual_ns_.compare_exchange_weak(current, target)) {
    }
}

void DesktopClock::advance(macos::Duration by) {
    if (!virtual_ || by.count() <= 0) return;
    virtual_ns_.fetch_add(by.count());
}

}  // namespace korvix::sim
