#pragma once
// Every worker of a pool held by a task of its own until the end of the scope:
// what is spawned meanwhile waits, and what fans out runs on the caller.

#include <condition_variable>
#include <mutex>
#include <vector>

#include "ecs/task_pool.h"

namespace ecs::testing {

class BusyPool {
public:
    explicit BusyPool(const TaskPool& pool) {
        for (std::size_t i = 0; i < pool.worker_count(); ++i)
            blockers_.push_back(pool.spawn([this] {
                std::unique_lock lock(mutex_);
                released_.wait(lock, [this] { return go_; });
            }));
    }
    ~BusyPool() {
        {
            std::lock_guard lock(mutex_);
            go_ = true;
        }
        released_.notify_all();
        for (auto& blocker : blockers_) blocker.wait();
    }
    BusyPool(const BusyPool&) = delete;
    BusyPool& operator=(const BusyPool&) = delete;

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool go_ = false;
    std::vector<Task<void>> blockers_;
};

}  // namespace ecs::testing
