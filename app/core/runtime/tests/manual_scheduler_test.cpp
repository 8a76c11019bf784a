/*
 * Drives the scheduler by hand and checks which jobs ran, in what order and at which clock
 * reading. The tests wait for no real time: runUntilIdle runs what is due at the current virtual
 * time, while advanceBy moves the clock on and runs timers on the way. Jobs record into locals of
 * the test by reference, so order and count can be compared directly afterwards.
 */
#include "app/core/runtime/manual_scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvix_app::runtime {
namespace {

using namespace std::chrono_literals;

TEST(ManualScheduler, RunsPostedJobsFirstThenDueTimersInDueAndPostingOrder) {
    ManualScheduler s;
    std::vector<std::string> order;
    s.postAfter(0ms, [&] { order.push_back("timer-0a"); });
    // A negative delay counts as due now, not 5 ms ago; otherwise timer-0b would sort ahead of
    // timer-0a.
    s.postAfter(-5ms, [&] { order.push_back("timer-0b"); });
    s.post([&] {
        order.push_back("post-1");
        s.post([&] { order.push_back("post-nested"); });
    });
    s.post([&] { order.push_back("post-2"); });
    s.postAfter(10ms, [&] { order.push_back("timer-10"); });

    // The five are both posts, the nested post and the two timers due now; the 10 ms timer stays
    // because the clock has not moved.
    EXPECT_EQ(s.runUntilIdle(), 5u);
    EXPECT_EQ(order, (std::vector<std::string>{"post-1", "post-2", "post-nested", "timer-0a",
                                               "timer-0b"}));
    EXPECT_EQ(s.pendingCount(), 1u);
    EXPECT_EQ(s.nextDue(), s.now() + 10ms);
}

TEST(ManualScheduler, AdvanceRunsEachJobAtItsDueTimeAndStopsAtTheTarget) {
    ManualScheduler s;
    const SteadyTime start = s.now();
    std::vector<Duration> ranAt;
    s.postAfter(300ms, [&] { ranAt.push_back(s.now() - start); });
    s.postAfter(100ms, [&] {
        ranAt.push_back(s.now() - start);
        // A job scheduled from a job, due within the same advance, runs too.
        s.postAfter(50ms, [&] { ranAt.push_back(s.now() - start); });
    });

    // The 100 ms job and the one it adds at 100 + 50 = 150 ms run; the 300 ms job lies beyond the
    // target.
    EXPECT_EQ(s.advanceBy(200ms), 2u);
    EXPECT_EQ(ranAt, (std::vector<Duration>{100ms, 150ms}));
    // The clock ends on the target, not on the last job's 150 ms.
    EXPECT_EQ(s.now() - start, 200ms);

    s.advanceBy(100ms);
    EXPECT_EQ(ranAt.back(), 300ms);
    EXPECT_EQ(s.pendingCount(), 0u);
}

TEST(ManualScheduler, CancelDropsOnlyAPendingTimer) {
    ManualScheduler s;
    int runs = 0;
    TimerId kept = s.postAfter(1s, [&] { ++runs; });
    TimerId dropped = s.postAfter(1s, [&] { runs += 100; });
    EXPECT_TRUE(s.cancel(dropped));
    EXPECT_FALSE(s.cancel(dropped));
    EXPECT_FALSE(s.cancel(TimerId{}));
    s.advanceBy(1s);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(s.cancel(kept));  // already ran
}

TEST(ManualScheduler, WallTimeMovesWithVirtualTime) {
    const WallTime start = WallTime(std::chrono::seconds(1'000'000));
    ManualScheduler s(start);
    EXPECT_EQ(s.wallNow(), start);
    s.advanceBy(90s);
    EXPECT_EQ(s.wallNow(), start + 90s);
}

TEST(ManualScheduler, DroppedJobsReleaseTheirCaptures) {
    auto token = std::make_shared<int>(1);
    {
        ManualScheduler s;
        s.post([token] {});
        s.postAfter(1h, [token] {});
        // Three owners: the local token and one captured copy in each waiting job.
        EXPECT_EQ(token.use_count(), 3);
    }
    EXPECT_EQ(token.use_count(), 1);
}

}  // namespace
}  // namespace korvix_app::runtime
