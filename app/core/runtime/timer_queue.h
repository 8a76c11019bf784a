#pragma once
// Delayed jobs ordered by due time, then by the order they were added; the
// bookkeeping shared by the executors. Not thread-safe: its owner locks.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"

namespace korvix_app::runtime {

class TimerQueue {
public:
    TimerId add(SteadyTime due, Job job);
    // The job taken out when it was still pending (its captures die with it,
    // which the caller lets happen outside its lock).
    std::optional<Job> remove(TimerId id);
    // The earliest job due at `now` or before, taken out.
    std::optional<Job> takeDue(SteadyTime now);
    std::optional<SteadyTime> nextDue() const;
    std::size_t size() const { return jobs_.size(); }
    // Everything, handed over so the owner drops it outside its lock.
    std::map<std::pair<SteadyTime, std::uint64_t>, Job> takeAll();

private:
    std::uint64_t nextId_ = 1;
    std::map<std::pair<SteadyTime, std::uint64_t>, Job> jobs_;
    std::unordered_map<std::uint64_t, SteadyTime> dueById_;
};

// Takes every waiting job out of `ready` and `timers` under `mutex` and lets
// them go outside it (their captures may call back into the executor);
// whether there were any.
bool dropWaitingJobs(std::mutex& mutex, std::deque<Job>& ready, TimerQueue& timers);

}  // namespace korvix_app::runtime
