/*
 * Runs the worker on its real thread and real clock. Futures are the barrier: a test reads what
 * the jobs wrote only after a job has signalled, so no sleep is needed.
 */
#include "app/core/runtime/worker_executor.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace korvix_app::runtime {
namespace {

using namespace std::chrono_literals;

TEST(WorkerExecutor, RunsJobsInOrderOnItsOwnThreadAndHonoursCancel) {
    WorkerExecutor worker;
    std::vector<int> order;  // touched only on the worker's thread until the barrier
    std::promise<bool> onWorker;
    worker.post([&] {
        order.push_back(1);
        onWorker.set_value(worker.isCurrent());
    });
    worker.post([&] { order.push_back(2); });
    TimerId dropped = worker.postAfter(1h, [&] { order.push_back(99); });
    EXPECT_TRUE(worker.cancel(dropped));
    std::promise<void> done;
    // Posted jobs go ahead of timers, so this one runs last, and its signal makes the earlier
    // writes to order visible here.
    worker.postAfter(1ms, [&] {
        order.push_back(3);
        done.set_value();
    });
    done.get_future().wait();
    EXPECT_TRUE(onWorker.get_future().get());
    EXPECT_FALSE(worker.isCurrent());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(WorkerExecutor, DropsJobsThatNeverStartedWhenDestroyed) {
    auto token = std::make_shared<int>(0);
    {
        WorkerExecutor worker;
        worker.postAfter(1h, [token] {});
    }
    // The destructor has returned, so the timer's copy must be gone without waiting an hour.
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace korvix_app::runtime
