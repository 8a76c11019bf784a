#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <future>
#include <vector>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>

#include "ecs/task_pool.h"
#include "ecs/tests/busy_pool.h"
#include "base/testing/patience.h"

using namespace ecs;

TEST(TaskPool, RunsWorkAndHandsBackResultsOnce) {
    TaskPool pool;
    auto value = pool.spawn([] { return std::make_unique<int>(42); });  // move-only result
    auto nothing = pool.spawn([] {});
    auto failing = pool.spawn([]() -> int { throw std::runtime_error("scan failed"); });

    auto result = value.wait();
    ASSERT_TRUE(result);
    EXPECT_EQ(**result, 42);
    EXPECT_TRUE(value.is_finished());
    EXPECT_FALSE(value.poll());  // taken already
    EXPECT_TRUE(nothing.wait());
    EXPECT_THROW(failing.wait(), std::runtime_error);
}

TEST(TaskPool, TwoBlockedTasksDoNotStarveAThird) {
    TaskPool pool;
    std::latch release(1);
    std::latch both_blocked(2);
    auto blocked_a = pool.spawn([&] {
        both_blocked.count_down();
        release.wait();
    });
    auto blocked_b = pool.spawn([&] {
        both_blocked.count_down();
        release.wait();
    });
    both_blocked.wait();
    auto third = pool.spawn([] { return 7; });
    EXPECT_EQ(third.wait(), 7);  // would hang with only two workers
    release.count_down();
    blocked_a.wait();
    blocked_b.wait();
}

TEST(TaskPool, ATaskDroppedOrReplacedBeforeItStartsNeverRuns) {
    TaskPool pool;
    std::optional<ecs::testing::BusyPool> busy(std::in_place, pool);  // nothing queued from here on can start yet

    std::atomic<int> ran{0};
    auto count = [&ran](int bit) { return [&ran, bit] { ran |= bit; }; };
    { auto dropped = pool.spawn(count(1)); }
    auto replaced = pool.spawn(count(2));
    replaced = pool.spawn(count(4));
    auto kept = pool.spawn(count(8));
    busy.reset();
    EXPECT_TRUE(replaced.wait());
    EXPECT_TRUE(kept.wait());
    // Cancelled before a worker was free, the first two never ran.
    EXPECT_EQ(ran.load(), 4 | 8);
}

// Another thread tells from the counts that no job waited, ran or ended since
// it looked: a job counts as given from its spawn and as ended only once it has
// run or was cancelled.
TEST(TaskPool, CountsTheJobsGivenAndTheJobsEnded) {
    TaskPool pool;
    const std::shared_ptr<const TaskPoolActivity> activity = pool.activity();
    std::optional<ecs::testing::BusyPool> busy(std::in_place, pool);
    { auto cancelled = pool.spawn([] {}); }
    EXPECT_EQ(activity->given.load(), pool.worker_count() + 1);
    EXPECT_EQ(activity->ended.load(), 0u) << "running or waiting, none has ended";
    busy.reset();
    // Only a guard against hanging: the workers count each job once it returns.
    korvix::testing::wait_until([&] { return activity->ended.load() >= activity->given.load(); });
    EXPECT_EQ(activity->ended.load(), pool.worker_count() + 1);
    EXPECT_EQ(activity->given.load(), pool.worker_count() + 1);
}
