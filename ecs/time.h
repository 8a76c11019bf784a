#pragma once
// Frame time on an injectable clock, so tests and the simulated desktop can share one
// virtual time. Durations are integer nanoseconds: thresholds compare exactly.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace ecs {

using Duration = std::chrono::nanoseconds;

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic time since an arbitrary start.
    virtual Duration now() const = 0;
};

class SteadyClock final : public Clock {
public:
    Duration now() const override;
};

// Time that moves only when told to; safe to read from other threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(Duration start = Duration::zero()) : now_(start.count()) {}
    Duration now() const override { return Duration(now_.load(std::memory_order_acquire)); }
    void advance(Duration step) { now_.fetch_add(step.count(), std::memory_order_acq_rel); }
    void set(Duration now) { now_.store(now.count(), std::memory_order_release); }

private:
    std::atomic<std::int64_t> now_;
};

// The frame clock resource. The first update gives a zero step; later ones the time
// since the previous update, capped at max_delta so a stalled frame (a sleep, a
// debugger) does not throw every timer far ahead.
class Time {
public:
    static constexpr Duration max_delta = std::chrono::seconds(10);
    static constexpr Duration wrap_period = std::chrono::seconds(3600);

    explicit Time(std::shared_ptr<const Clock> clock = nullptr);

    void update();              // reads the clock
    void advance(Duration step);  // one frame of `step` (capped), without the clock

    Duration delta() const { return delta_; }
    double delta_seconds() const { return seconds(delta_); }
    Duration elapsed() const { return elapsed_; }
    double elapsed_seconds() const { return seconds(elapsed_); }
    // Elapsed time modulo wrap_period, for values that must stay small (shaders, phases).
    Duration elapsed_wrapped() const { return elapsed_ % wrap_period; }
    double elapsed_seconds_wrapped() const { return seconds(elapsed_wrapped()); }
    const Clock& clock() const { return *clock_; }

private:
    static double seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

    std::shared_ptr<const Clock> clock_;
    std::optional<Duration> last_update_;
    Duration delta_{};
    Duration elapsed_{};
};

// The number of frames completed.
struct FrameCount {
    std::uint64_t value = 0;
};

enum class TimerMode : std::uint8_t { Once, Repeating };

// A timer advanced by hand with tick(). A one-shot timer stops at its duration and
// stays finished; a repeating one wraps and reports how many periods one tick
// completed. A repeating timer of zero duration completes once per tick.
class Timer {
public:
    Timer(Duration duration, TimerMode mode) : duration_(duration), mode_(mode) {}
    static Timer from_seconds(double seconds, TimerMode mode);

    Timer& tick(Duration delta);
    void reset();

    bool finished() const { return finished_; }
    bool just_finished() const { return times_finished_ > 0; }
    std::uint32_t times_finished_this_tick() const { return times_finished_; }
    Duration elapsed() const { return elapsed_; }
    Duration duration() const { return duration_; }
    Duration remaining() const { return duration_ - elapsed_; }
    TimerMode mode() const { return mode_; }

private:
    Duration duration_;
    TimerMode mode_;
    Duration elapsed_{};
    bool finished_ = false;
    std::uint32_t times_finished_ = 0;
};

}  // namespace ecs
