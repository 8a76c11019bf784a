/*
 * Tracks an executor's unfinished root tasks and clears them at teardown. A RootState adds itself
 * on construction and leaves once it ends; endTasks alternates between dropping jobs and
 * cancelling tasks taken from the set, while the destructor merely detaches what remains.
 */
#include "app/core/runtime/executor.h"

#include "app/core/runtime/task.h"
#include "app/core/runtime/task_registry.h"

namespace korvix_app::runtime {

namespace detail {

void TaskRegistry::add(RootState* task) {
    std::lock_guard lock(mutex_);
    tasks_.insert(task);
    task->registered_ = true;
}

void TaskRegistry::remove(RootState* task) {
    std::lock_guard lock(mutex_);
    tasks_.erase(task);
    task->registered_ = false;
}

std::shared_ptr<RootState> TaskRegistry::takeOne() {
    std::lock_guard lock(mutex_);
    while (!tasks_.empty()) {
        RootState* task = *tasks_.begin();
        tasks_.erase(tasks_.begin());
        task->registered_ = false;
        // The set holds raw pointers; a task already being destroyed yields no shared_ptr and is
        // passed over.
        if (auto alive = task->weak_from_this().lock()) return alive;
    }
    return nullptr;
}

void TaskRegistry::forgetAll() {
    std::lock_guard lock(mutex_);
    for (RootState* task : tasks_) task->registered_ = false;
    tasks_.clear();
}

}  // namespace detail

Executor::Executor() : tasks_(std::make_unique<detail::TaskRegistry>()) {}

// An executor that never called endTasks leaves its tasks as they are; they
// must not reach back into it.
Executor::~Executor() { tasks_->forgetAll(); }

void Executor::endTasks(const std::function<bool()>& dropWaitingJobs) {
    for (;;) {
        const bool dropped = dropWaitingJobs();
        if (std::shared_ptr<detail::RootState> task = tasks_->takeOne()) {
            // Runs after takeOne has released mutex_, since destroying this frame can end other
            // tasks, whose remove() locks it.
            task->cancel();
            continue;
        }
        if (!dropped) return;
    }
}

}  // namespace korvix_app::runtime
