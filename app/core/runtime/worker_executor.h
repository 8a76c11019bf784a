#pragma once
// A serial queue on a thread of its own, in real time: where background
// services (the settings writer) run their jobs in the program. Jobs run one at
// a time, in order of posting and due time. Destroying it drops the jobs that
// have not started and joins the thread.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"
#include "app/core/runtime/timer_queue.h"

namespace korvix_app::runtime {

class WorkerExecutor final : public Executor {
public:
    WorkerExecutor();
    ~WorkerExecutor() override;
    WorkerExecutor(const WorkerExecutor&) = delete;
    WorkerExecutor& operator=(const WorkerExecutor&) = delete;

    void post(Job job) override;
    TimerId postAfter(Duration delay, Job job) override;
    bool cancel(TimerId id) override;

    // Whether the caller runs on this executor's thread.
    bool isCurrent() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::deque<Job> ready_;
    TimerQueue timers_;
    std::thread thread_;
};

}  // namespace korvix_app::runtime
