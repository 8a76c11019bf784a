/*
 * Turns clock readings into bounded frame steps, and steps into timer completions. Time::update
 * measures the gap since the last reading and leaves clamping and summing to advance; a Timer
 * reads no clock and moves by the durations passed to tick.
 */
#include "ecs/time.h"

#include <algorithm>
#include <limits>

namespace ecs {

Duration SteadyClock::now() const {
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

Time::Time(std::shared_ptr<const Clock> clock)
    : clock_(clock ? std::move(clock) : std::make_shared<SteadyClock>()) {}

void Time::update() {
    const Duration now = clock_->now();
    // An optional, because zero is a valid clock reading.
    if (!last_update_) {
        last_update_ = now;
        delta_ = Duration::zero();
        return;
    }
    advance(now - *last_update_);
    // The raw reading is kept, so time cut off by the cap is dropped, not carried into the next
    // frame.
    last_update_ = now;
}

void Time::advance(Duration step) {
    delta_ = std::clamp(step, Duration::zero(), max_delta);  // a clock set back gives no step
    elapsed_ += delta_;
}

Timer Timer::from_seconds(double seconds, TimerMode mode) {
    return Timer(std::chrono::duration_cast<Duration>(std::chrono::duration<double>(seconds)), mode);
}

Timer& Timer::tick(Duration delta) {
    times_finished_ = 0;
    delta = std::max(delta, Duration::zero());
    if (mode_ == TimerMode::Once) {
        if (finished_) return *this;
        elapsed_ = std::min(elapsed_ + delta, duration_);
        if (elapsed_ >= duration_) {
            finished_ = true;
            times_finished_ = 1;
        }
        return *this;
    }
    // Handled apart, as the division below needs a nonzero duration.
    if (duration_ <= Duration::zero()) {
        times_finished_ = 1;
        finished_ = true;
        return *this;
    }
    // With a 1 s period, 300 ms held plus 2500 makes 2 periods and leaves 800 ms.
    elapsed_ += delta;
    const auto periods = elapsed_ / duration_;
    elapsed_ %= duration_;
    times_finished_ = static_cast<std::uint32_t>(
        std::min<std::int64_t>(periods, std::numeric_limits<std::uint32_t>::max()));
    finished_ = times_finished_ > 0;
    return *this;
}

void Timer::reset() {
    elapsed_ = Duration::zero();
    finished_ = false;
    times_finished_ = 0;
}

}  // namespace ecs
