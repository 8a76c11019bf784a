/*
 * Runs jobs one by one on a private thread that sleeps until a post, a due timer or the stop flag.
 * Callers change the queues under the mutex and then wake the thread, which looks at everything
 * again.
 */
#include "app/core/runtime/worker_executor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace korvix_app::runtime {

// thread_ is declared last, so the mutex and queues that run() uses exist before it starts.
WorkerExecutor::WorkerExecutor() : thread_([this] { run(); }) {}

WorkerExecutor::~WorkerExecutor() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // A job already running finishes first; after the join no other job can start.
    thread_.join();
    // What never started is let go here, outside the lock, with the tasks that
    // waited for it.
    endTasks([this] { return dropWaitingJobs(mutex_, ready_, timers_); });
}

void WorkerExecutor::post(Job job) {
    {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(job));
    }
    wake_.notify_all();
}

TimerId WorkerExecutor::postAfter(Duration delay, Job job) {
    TimerId id;
    {
        std::lock_guard lock(mutex_);
        // A negative delay becomes zero, so it cannot sort ahead of timers that were already due.
        id = timers_.add(std::chrono::steady_clock::now() + std::max(delay, Duration::zero()),
                         std::move(job));
    }
    wake_.notify_all();
    return id;
}

bool WorkerExecutor::cancel(TimerId id) {
    std::optional<Job> dropped;  // declared before the lock, so its captures die outside it
    std::lock_guard lock(mutex_);
    dropped = timers_.remove(id);
    return dropped.has_value();
}

bool WorkerExecutor::isCurrent() const { return std::this_thread::get_id() == thread_.get_id(); }

void WorkerExecutor::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) break;
        std::optional<Job> job;
        if (!ready_.empty()) {
            job = std::move(ready_.front());
            ready_.pop_front();
        } else {
            job = timers_.takeDue(std::chrono::steady_clock::now());
        }
        if (!job) {
            if (auto due = timers_.nextDue()) {
                wake_.wait_until(lock, *due);
            } else {
                wake_.wait(lock);
            }
            // Waking proves nothing by itself, so the stop flag and both queues are checked again.
            continue;
        }
        lock.unlock();
        if (*job) (*job)();
        // The captures die before the lock is retaken, as their destructors may call post or
        // cancel.
        job.reset();
        lock.lock();
    }
}

}  // namespace korvix_app::runtime
