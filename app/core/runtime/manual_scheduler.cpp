#include "app/core/runtime/manual_scheduler.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

namespace korvix_app::runtime {

namespace {
// 2024-01-01T00:00:00Z: a fixed start keeps wall-clock output of tests stable.
constexpr std::chrono::seconds kDefaultWallStart{1'704'067'200};
}  // namespace

ManualScheduler::ManualScheduler() : ManualScheduler(WallTime(kDefaultWallStart)) {}

ManualScheduler::ManualScheduler(WallTime wallStart)
    // Steady time starts well after its epoch, so "an hour ago" is representable.
    : now_(SteadyTime(std::chrono::hours(24))), wallStart_(wallStart), steadyStart_(now_) {}

ManualScheduler::~ManualScheduler() {
    // Jobs may own tasks whose teardown calls cancel() on this scheduler:
    // they are taken out first and let go while the scheduler still exists.
    endTasks([this] { return dropWaitingJobs(mutex_, ready_, timers_); });
}

void ManualScheduler::post(Job job) {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(job));
}

TimerId ManualScheduler::postAfter(Duration delay, Job job) {
    std::lock_guard lock(mutex_);
    return timers_.add(now_ + std::max(delay, Duration::zero()), std::move(job));
}

bool ManualScheduler::cancel(TimerId id) {
    std::optional<Job> dropped;  // declared before the lock, so its captures die outside it
    std::lock_guard lock(mutex_);
    dropped = timers_.remove(id);
    return dropped.has_value();
}

SteadyTime ManualScheduler::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

WallTime ManualScheduler::wallNow() const {
    std::lock_guard lock(mutex_);
    return wallStart_ + std::chrono::duration_cast<WallTime::duration>(now_ - steadyStart_);
}

std::optional<Job> ManualScheduler::takeRunnable() {
    std::lock_guard lock(mutex_);
    if (!ready_.empty()) {
        Job job = std::move(ready_.front());
        ready_.pop_front();
        return job;
    }
    return timers_.takeDue(now_);
}

std::size_t ManualScheduler::runUntilIdle() {
    std::size_t ran = 0;
    while (auto job = takeRunnable()) {
        if (++ran > kRunLimit) {
            std::fputs("ManualScheduler: jobs keep posting jobs; giving up\n", stderr);
            std::abort();
        }
        if (*job) (*job)();
    }
    return ran;
}

std::size_t ManualScheduler::advanceTo(SteadyTime t) {
    std::size_t ran = runUntilIdle();
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            const auto due = timers_.nextDue();
            if (!due || *due > t) {
                now_ = std::max(now_, t);
                break;
            }
            now_ = std::max(now_, *due);
        }
        ran += runUntilIdle();
    }
    return ran + runUntilIdle();
}

std::size_t ManualScheduler::advanceBy(Duration d) { return advanceTo(now() + d); }

std::size_t ManualScheduler::pendingCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size() + timers_.size();
}

std::optional<SteadyTime> ManualScheduler::nextDue() const {
    std::lock_guard lock(mutex_);
    return timers_.nextDue();
}

}  // namespace korvix_app::runtime
