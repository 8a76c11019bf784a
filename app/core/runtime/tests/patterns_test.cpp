// The timing rules of the application are short coroutines in virtual time.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "app/core/runtime/epoch_guard.h"
#include "app/core/runtime/manual_scheduler.h"
#include "app/core/runtime/task.h"

namespace korvix_app::runtime {
namespace {

using namespace std::chrono_literals;

// Debounce: every edit replaces the pending commit.
struct Editor {
    ManualScheduler& scheduler;
    TaskHandle<> pending;
    std::vector<SteadyTime> commits;

    // The frame keeps only a pointer to the editor, so the editor must outlive the pending task.
    static Task<void> commitAfter(Editor* editor, Duration quiet) {
        co_await sleepFor(quiet);
        editor->commits.push_back(editor->scheduler.now());
    }
    // The new task takes the old one's place in the handle, and the old sleep has to end with it;
    // if it went on, each edit would add a commit of its own.
    void edit() { replace(pending, spawn(scheduler, commitAfter(this, 300ms))); }
};

TEST(Patterns, ThreeEditsATenthApartGiveOneCommitThreeTenthsAfterTheLast) {
    ManualScheduler s;
    Editor editor{s, {}, {}};
    const SteadyTime start = s.now();
    for (int i = 0; i < 3; ++i) {
        editor.edit();
        s.advanceBy(100ms);
    }
    s.advanceBy(1s);
    ASSERT_EQ(editor.commits.size(), 1u);
    // The edits fall at 0, 100 and 200 ms, so the surviving sleep ends at 200 + 300 = 500 ms.
    EXPECT_EQ(editor.commits[0] - start, 500ms);
}

// Back-off: try, then wait 0.5, 1, 2, 4 and 8 s between attempts, then give up.
Task<bool> startWithBackOff(std::function<bool()> tryStart) {
    // The first attempt comes before any delay, so the five delays allow six attempts in all.
    if (tryStart()) co_return true;
    for (Duration delay : {500ms, 1000ms, 2000ms, 4000ms, 8000ms}) {
        co_await sleepFor(delay);
        if (tryStart()) co_return true;
    }
    co_return false;
}

TEST(Patterns, BackOffDoublesItsDelayAndGivesUpAfterTheFifthRetry) {
    ManualScheduler s;
    const SteadyTime start = s.now();
    std::vector<Duration> attempts;
    TaskHandle<bool> h = spawn(s, startWithBackOff([&] {
        attempts.push_back(s.now() - start);
        return false;
    }));
    s.advanceBy(1min);
    EXPECT_EQ(h.result(), false);
    // Each time is the running sum of the delays: 500, then +1000 = 1500, +2000 = 3500, +4000 =
    // 7500, +8000 = 15500.
    EXPECT_EQ(attempts, (std::vector<Duration>{0ms, 500ms, 1500ms, 3500ms, 7500ms, 15500ms}));

    int tries = 0;
    // The third attempt succeeds, at 1.5 s, and the coroutine returns without using the remaining
    // delays.
    TaskHandle<bool> second = spawn(s, startWithBackOff([&] { return ++tries == 3; }));
    s.advanceBy(1min);
    EXPECT_EQ(second.result(), true);
    EXPECT_EQ(tries, 3);
}

// Time-out: a request that may never be answered, waited for at most 2 s.
Task<int> request(Future<int> reply) { co_return co_await reply; }

TEST(Patterns, ATimeOutCancelsTheRequestOrLetsTheAnswerThrough) {
    ManualScheduler s;
    Completion<int> never;
    TaskHandle<std::optional<int>> timedOut = spawn(s, withTimeout(request(never.future()), 2s));
    s.advanceBy(1999ms);
    EXPECT_FALSE(timedOut.done());
    s.advanceBy(1ms);
    ASSERT_TRUE(timedOut.finished());
    // There are two optionals here: the handle's result is present because the task finished, and
    // the value inside it is empty because the time ran out.
    EXPECT_EQ(*timedOut.result(), std::nullopt);

    Completion<int> answered;
    TaskHandle<std::optional<int>> inTime = spawn(s, withTimeout(request(answered.future()), 2s));
    s.advanceBy(1s);
    answered.complete(5);
    // Completing only makes the waiter ready; it takes a turn of the scheduler to resume it and
    // carry the 5 out through withTimeout.
    s.runUntilIdle();
    EXPECT_EQ(*inTime.result(), 5);
    EXPECT_EQ(s.pendingCount(), 0u);  // the time-out's timer went with it
}

TEST(Patterns, CancellingTheWaiterAlsoCancelsTheTimedWork) {
    ManualScheduler s;
    Completion<int> never;
    TaskHandle<std::optional<int>> h = spawn(s, withTimeout(request(never.future()), 2s));
    s.advanceBy(1s);
    h.cancel();
    // Checked before the clock moves again: the limit's timer, due at 2 s, has to go with the
    // cancel itself.
    EXPECT_EQ(s.pendingCount(), 0u);
    s.advanceBy(5s);
    EXPECT_TRUE(h.cancelled());
}

// Weak owner and epochs: a commit scheduled before a newer edit, or before the
// owner went away, does nothing.
struct Store {
    Epoch configurationEpoch;
    Epoch managementEpoch;
    int commits = 0;
};

// Takes a weak pointer by value, so a sleeping commit does not keep its store alive.
Task<void> commitLater(std::weak_ptr<Store> weak) {
    // The guard is made when the body first runs, not at the spawn. The test's 100 ms advance
    // therefore comes before the renewal, so that the guard has seen the old epoch.
    EpochGuard guard(weak, {&Store::configurationEpoch, &Store::managementEpoch});
    co_await sleepFor(300ms);
    // A non-null result is also a strong reference, which holds the store until the increment is
    // done.
    auto store = guard.check();
    if (!store) co_return;
    ++store->commits;
}

TEST(Patterns, AnEpochGuardDropsWorkWhoseOwnerWentAwayOrMovedOn) {
    ManualScheduler s;
    auto store = std::make_shared<Store>();

    (void)spawn(s, commitLater(store));
    s.advanceBy(1s);
    EXPECT_EQ(store->commits, 1);

    (void)spawn(s, commitLater(store));
    s.advanceBy(100ms);
    // Renewing one of the two watched epochs is enough to drop the commit.
    store->managementEpoch.renew();
    s.advanceBy(1s);
    EXPECT_EQ(store->commits, 1);

    (void)spawn(s, commitLater(store));
    s.advanceBy(100ms);
    std::weak_ptr<Store> weak = store;
    store.reset();
    s.advanceBy(1s);
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace korvix_app::runtime
