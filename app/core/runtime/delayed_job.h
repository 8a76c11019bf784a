#pragma once
// One pending job after a delay on an executor, replaced by the next one
// scheduled and dropped with its owner: the "do this in 6 s unless something
// else happens first" that views keep for notices and highlights.

#include "app/core/runtime/executor.h"

namespace korvix_app::runtime {

class DelayedJob {
public:
    DelayedJob() = default;
    ~DelayedJob() { cancel(); }
    DelayedJob(const DelayedJob&) = delete;
    DelayedJob& operator=(const DelayedJob&) = delete;

    // Drops a pending job first.
    void schedule(Executor& executor, Duration delay, Job job) {
        cancel();
        executor_ = &executor;
        id_ = executor.postAfter(delay, [this, job = std::move(job)] {
            id_ = {};
            job();
        });
    }
    void cancel() {
        if (executor_ && id_) executor_->cancel(id_);
        id_ = {};
    }
    bool pending() const { return bool(id_); }

private:
    Executor* executor_ = nullptr;
    TimerId id_;
};

}  // namespace korvix_app::runtime
