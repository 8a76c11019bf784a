#include "ecs/fan_out.h"

#include <gtest/gtest.h>

#include "ecs/tests/busy_pool.h"
#include "base/testing/patience.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <vector>

namespace ecs {
namespace {

TEST(FanOut, EveryItemRunsOnceWhateverThePool) {
    ecs::TaskPool pool(3);
    struct Case {
        const ecs::TaskPool* pool;
        std::size_t count;
    };
    for (const Case c : {Case{nullptr, 5}, Case{&pool, 0}, Case{&pool, 1}, Case{&pool, 2}, Case{&pool, 200}}) {
        std::vector<std::atomic<int>> runs(c.count);
        fan_out(c.pool, c.count, [&](std::size_t i) { ++runs[i]; });
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(runs[i].load(), 1) << "item " << i << " of " << c.count;
    }
}

// Items of one group never overlap and keep their order; every item runs once.
TEST(FanOut, GroupsRunSideBySideAndTheirItemsInOrder) {
    ecs::TaskPool pool(3);
    const std::vector<int> group_of = {7, 3, 7, 9, 3, 7, 9, 9, 1, 7};
    std::mutex mutex;
    std::unordered_map<int, std::vector<std::size_t>> ran;
    std::unordered_map<int, int> inside;
    bool overlapped = false;
    fan_out_by_group<int>(&pool, group_of, [&](std::size_t i) {
        {
            std::lock_guard lock(mutex);
            overlapped |= inside[group_of[i]]++ > 0;
            ran[group_of[i]].push_back(i);
        }
        std::this_thread::yield();
        std::lock_guard lock(mutex);
        --inside[group_of[i]];
    });
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(ran[7], (std::vector<std::size_t>{0, 2, 5, 9}));
    EXPECT_EQ(ran[3], (std::vector<std::size_t>{1, 4}));
    EXPECT_EQ(ran[9], (std::vector<std::size_t>{3, 6, 7}));
    EXPECT_EQ(ran[1], (std::vector<std::size_t>{8}));
}

TEST(FanOut, APoolBusyWithOtherTasksLeavesTheWorkToTheCaller) {
    ecs::TaskPool pool(3);
    testing::BusyPool busy(pool);
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on(10);
    fan_out(&pool, ran_on.size(), [&](std::size_t i) { ran_on[i] = std::this_thread::get_id(); });
    for (const auto& id : ran_on) EXPECT_EQ(id, caller);
}

TEST(FanOut, AnItemThatThrowsIsRethrownOnceEveryItemIsDone) {
    ecs::TaskPool pool(3);
    std::atomic<int> finished{0};
    EXPECT_THROW(fan_out(&pool, 50,
                         [&](std::size_t i) {
                             if (i == 7) throw std::runtime_error("no answer");
                             ++finished;
                         }),
                 std::runtime_error);
    EXPECT_EQ(finished.load(), 49);
}

TEST(StartedFanOut, TheWorkersRunTheItemsWhileTheCallerGoesOn) {
    ecs::TaskPool pool(3);
    std::mutex mutex;
    std::condition_variable ran;
    int runs = 0;
    StartedFanOut started(&pool, 3, [&](std::size_t) {
        std::lock_guard lock(mutex);
        ++runs;
        ran.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // Only a guard against hanging: the items need no finish() to run.
        ran.wait_for(lock, korvix::testing::give_up_after(), [&] { return runs == 3; });
        EXPECT_EQ(runs, 3);
    }
    started.finish();
}

TEST(StartedFanOut, FinishRunsWhatNoWorkerStartedAndRethrows) {
    ecs::TaskPool pool(3);
    testing::BusyPool busy(pool);
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on(5);
    StartedFanOut started(&pool, ran_on.size(), [&](std::size_t i) {
        ran_on[i] = std::this_thread::get_id();
        if (i == 2) throw std::runtime_error("no answer");
    });
    EXPECT_THROW(started.finish(), std::runtime_error);
    for (const auto& id : ran_on) EXPECT_EQ(id, caller) << "every item, the failing one's followers included";
}

TEST(StartedFanOut, WithoutAPoolTheItemsWaitForFinishOrTheEnd) {
    int runs = 0;
    {
        StartedFanOut started(nullptr, 4, [&](std::size_t) { ++runs; });
        EXPECT_EQ(runs, 0);
        started.finish();
        EXPECT_EQ(runs, 4);
        started.finish();
        EXPECT_EQ(runs, 4) << "finished once";
    }
    { StartedFanOut dropped(nullptr, 2, [&](std::size_t) { ++runs; }); }
    EXPECT_EQ(runs, 6) << "an unfinished one finishes as it goes";
}

}  // namespace
}  // namespace ecs
