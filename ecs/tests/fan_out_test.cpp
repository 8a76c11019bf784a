#include "ecs/fan_out.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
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

TEST(FanOut, APoolBusyWithOtherTasksLeavesTheWorkToTheCaller) {
    ecs::TaskPool pool(3);
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::vector<ecs::Task<void>> blockers;
    for (std::size_t i = 0; i < pool.worker_count(); ++i)
        blockers.push_back(pool.spawn([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return go; });
        }));
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> ran_on(10);
    fan_out(&pool, ran_on.size(), [&](std::size_t i) { ran_on[i] = std::this_thread::get_id(); });
    for (const auto& id : ran_on) EXPECT_EQ(id, caller);
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    for (auto& blocker : blockers) blocker.wait();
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

}  // namespace
}  // namespace ecs
