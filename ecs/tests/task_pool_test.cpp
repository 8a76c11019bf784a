#include <gtest/gtest.h>

#include <future>
#include <latch>
#include <stdexcept>

#include "ecs/task_pool.h"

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
