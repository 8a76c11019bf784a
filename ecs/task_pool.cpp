/*
 * Jobs pass from the spawning thread to the workers through one queue guarded by the mutex.
 * Shutdown swaps that queue out under the same lock, so a queued job is either run by a worker or
 * dropped by the destructor.
 */
#include "ecs/task_pool.h"

#include <algorithm>

namespace ecs {

TaskPool::TaskPool(std::size_t workers) {
    workers = std::max(workers, min_workers);
    workers_.reserve(workers);
    for (std::size_t i = 0; i < workers; ++i) workers_.emplace_back([this] { work_loop(); });
}

TaskPool::~TaskPool() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        dropped.swap(jobs_);
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
    // Waits until the workers are joined and the mutex is free; drop() wakes a wait() on the task
    // with an empty result.
    for (auto& job : dropped) {
        job.drop();
        activity_->ended.fetch_add(1);
    }
}

void TaskPool::enqueue(Job job) const {
    // Counted before a worker can see the job, so `ended` never overtakes `given`.
    activity_->given.fetch_add(1);
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void TaskPool::work_loop() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job.run();
        activity_->ended.fetch_add(1);
    }
}

}  // namespace ecs
