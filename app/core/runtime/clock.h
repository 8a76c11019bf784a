#pragma once
// Time as the application sees it. Everything timed in app/core takes a Clock
// (and an Executor) from outside: the program passes SystemClock, tests the
// ManualScheduler's virtual clock.

#include <chrono>

namespace korvix_app::runtime {

using Duration = std::chrono::steady_clock::duration;
using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// A duration from seconds written as a real number (0.3 → 300 ms).
constexpr Duration seconds(double s) {
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time: intervals, debounces, back-offs.
    virtual SteadyTime now() const = 0;
    // Calendar time: log markers and comparisons with file dates.
    virtual WallTime wallNow() const = 0;
};

// The real clocks; the only place in app/core that reads them.
class SystemClock final : public Clock {
public:
    SteadyTime now() const override { return std::chrono::steady_clock::now(); }
    WallTime wallNow() const override { return std::chrono::system_clock::now(); }
};

}  // namespace korvix_app::runtime
