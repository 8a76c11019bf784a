#pragma once
// An executor and clock in virtual time for tests: nothing runs until the test
// says so, and time moves only when the test moves it, so "three edits 0.1 s
// apart give one write 0.3 s after the last" is a test of a few lines that runs
// in microseconds.
//
//   ManualScheduler s;
//   s.postAfter(seconds(0.3), [&] { ++writes; });
//   s.advanceBy(seconds(0.2));   // nothing yet
//   s.advanceBy(seconds(0.1));   // the job runs, at exactly +0.3 s
//
// Jobs run on the thread that calls runUntilIdle/advanceBy; post and cancel may
// come from any thread.

#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"
#include "app/core/runtime/timer_queue.h"

namespace korvix_app::runtime {

class ManualScheduler final : public Executor, public Clock {
public:
    // Virtual wall time starts at 2024-01-01 00:00:00 UTC unless given.
    ManualScheduler();
    explicit ManualScheduler(WallTime wallStart);
    ~ManualScheduler() override;
    ManualScheduler(const ManualScheduler&) = delete;
    ManualScheduler& operator=(const ManualScheduler&) = delete;

    void post(Job job) override;
    TimerId postAfter(Duration delay, Job job) override;
    bool cancel(TimerId id) override;

    SteadyTime now() const override;
    WallTime wallNow() const override;

    // Runs posted jobs and the delayed jobs due by now, including those they
    // post, until none is left to run now. Time does not move. Returns how
    // many jobs ran.
    std::size_t runUntilIdle();
    // Moves time forward by `d`, running every job on the way at its due time
    // (time stands at each job's due time while it runs).
    std::size_t advanceBy(Duration d);
    std::size_t advanceTo(SteadyTime t);

    // Jobs waiting: posted ones and delayed ones, due or not.
    std::size_t pendingCount() const;
    // When the earliest delayed job is due, if any.
    std::optional<SteadyTime> nextDue() const;

    // A guard against jobs that re-post themselves forever: runUntilIdle stops
    // the program with a message after this many jobs in one call.
    static constexpr std::size_t kRunLimit = 1'000'000;

private:
    // The next job to run at the current time, if any (taken out of the queue).
    std::optional<Job> takeRunnable();

    mutable std::mutex mutex_;
    SteadyTime now_;
    WallTime wallStart_;
    SteadyTime steadyStart_;
    std::deque<Job> ready_;
    TimerQueue timers_;
};

}  // namespace korvix_app::runtime
