#pragma once
// Where asynchronous work runs. The program's main executor is the Qt event
// loop; background services get a WorkerExecutor; tests use ManualScheduler,
// which runs everything in virtual time on the test's own thread.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/core/runtime/clock.h"

namespace korvix_app::runtime {

namespace detail {
class RootState;
class TaskRegistry;
}  // namespace detail

using Job = std::function<void()>;

// Names a delayed job so it can be cancelled; the zero id names nothing.
struct TimerId {
    std::uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(TimerId, TimerId) = default;
};

class Executor {
public:
    Executor();
    virtual ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Runs the job after the jobs posted before it. Callable from any thread.
    virtual void post(Job job) = 0;
    // Runs the job once `delay` has passed; a delay of zero or less means as
    // soon as possible, after what is already due. Callable from any thread.
    virtual TimerId postAfter(Duration delay, Job job) = 0;
    // Drops a delayed job that has not started; true when it was still pending.
    virtual bool cancel(TimerId id) = 0;

protected:
    // For an executor's destructor, once none of its jobs runs any more: drops
    // the jobs still waiting (`dropWaitingJobs` says whether there were any)
    // and cancels the tasks spawned on it that have not ended, over and over,
    // since each can leave more of the other, until neither is left. Dropping
    // jobs alone is not enough: a task waiting on something its own frame
    // keeps alive (a Completion it awaits) would never be freed.
    void endTasks(const std::function<bool()>& dropWaitingJobs);

private:
    friend class detail::RootState;
    std::unique_ptr<detail::TaskRegistry> tasks_;
};

}  // namespace korvix_app::runtime
