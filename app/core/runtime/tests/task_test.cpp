/*
 * Checks the life of a task from spawn to its end: by returning, by cancellation, or by the loss
 * of its completion or its executor. Small coroutines sleep or wait on each other, and the tests
 * move virtual time to just before and just at the moment of interest. Sentinel flags show whether
 * a frame was really destroyed, and pendingCount shows whether its timer went too. One test also
 * uses a real worker thread, where a promise stands in for the hand-driven clock.
 */
#include "app/core/runtime/task.h"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/core/runtime/manual_scheduler.h"
#include "app/core/runtime/worker_executor.h"

namespace korvix_app::runtime {
namespace {

using namespace std::chrono_literals;

// Sets a flag when destroyed: shows that a cancelled task's locals are undone.
struct Sentinel {
    // Written during frame destruction, so the flag must outlive the task and, where teardown ends
    // the task, the executor as well.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

Task<int> sleepThenAnswer(Duration d, int answer) {
    co_await sleepFor(d);
    co_return answer;
}

// The second child is created only after the first has answered, so the waits add up to 1 + 2 = 3
// s and the values to 20 + 22 = 42.
Task<int> sumOfTwoChildren() {
    int a = co_await sleepThenAnswer(1s, 20);
    int b = co_await sleepThenAnswer(2s, 22);
    co_return a + b;
}

TEST(Task, StartsOnTheNextTurnSleepsInVirtualTimeAndReturnsItsValue) {
    ManualScheduler s;
    TaskHandle<int> h = spawn(s, sumOfTwoChildren());
    EXPECT_FALSE(h.done());
    // This turn starts the body and sets its first sleep at time zero, which leaves 2999 ms
    // exactly 1 ms short of the end.
    s.runUntilIdle();
    EXPECT_FALSE(h.done());
    s.advanceBy(2999ms);
    EXPECT_FALSE(h.done());
    s.advanceBy(1ms);
    ASSERT_TRUE(h.finished());
    EXPECT_EQ(h.result(), 42);
}

Task<void> guardedSleep(bool* destroyed, bool* resumed) {
    Sentinel sentinel{destroyed};
    // The sleep sits in a child frame, so cancelling here has to undo two nested frames and the
    // timer below them.
    co_await sleepThenAnswer(10s, 0);
    *resumed = true;
}

TEST(Task, CancellingASuspendedTaskDestroysItsFramesAndDropsItsTimer) {
    ManualScheduler s;
    bool destroyed = false, resumed = false;
    TaskHandle<> h = spawn(s, guardedSleep(&destroyed, &resumed));
    s.advanceBy(1s);
    EXPECT_EQ(s.pendingCount(), 1u);
    h.cancel();
    EXPECT_TRUE(h.cancelled());
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(s.pendingCount(), 0u);
    s.advanceBy(1min);
    EXPECT_FALSE(resumed);
}

TEST(Task, ATaskCancelledBeforeItStartsNeverRuns) {
    ManualScheduler s;
    bool destroyed = false, resumed = false;
    TaskHandle<> h = spawn(s, guardedSleep(&destroyed, &resumed));
    h.cancel();
    EXPECT_TRUE(h.cancelled());
    s.advanceBy(1min);
    EXPECT_FALSE(destroyed);  // its body never began
    EXPECT_FALSE(resumed);
}

Task<void> cancelsItself(TaskHandle<>* self, std::vector<std::string>* log) {
    log->push_back("start");
    // The body is running, so its frame cannot be destroyed yet; the request takes effect at the
    // co_await below.
    self->cancel();
    log->push_back("still running until it waits");
    co_await sleepFor(1s);
    log->push_back("never");
}

TEST(Task, ATaskThatCancelsItselfStopsAtItsNextSuspension) {
    ManualScheduler s;
    std::vector<std::string> log;
    TaskHandle<> h;
    // The task gets the address of a handle that is still empty. That works because the body
    // starts on a later turn, after the assignment.
    h = spawn(s, cancelsItself(&h, &log));
    s.advanceBy(5s);
    EXPECT_TRUE(h.cancelled());
    EXPECT_EQ(log, (std::vector<std::string>{"start", "still running until it waits"}));
    EXPECT_EQ(s.pendingCount(), 0u);
}

Task<std::string> awaitOther(TaskHandle<int> other) {
    // The handle yields an optional, so cancellation of the other task arrives as an empty value
    // and does not cancel this one.
    std::optional<int> value = co_await other;
    co_return value ? std::to_string(*value) : "cancelled";
}

TEST(Task, AwaitingAnotherTaskGivesItsValueOrNothingWhenItWasCancelled) {
    ManualScheduler s;
    TaskHandle<int> slow = spawn(s, sleepThenAnswer(5s, 7));
    TaskHandle<std::string> first = spawn(s, awaitOther(slow));
    // Two tasks wait on the same handle: awaiting must not use up the value, so both get 7.
    TaskHandle<std::string> second = spawn(s, awaitOther(slow));
    s.advanceBy(5s);
    EXPECT_EQ(first.result(), "7");
    EXPECT_EQ(second.result(), "7");

    TaskHandle<int> doomed = spawn(s, sleepThenAnswer(5s, 7));
    TaskHandle<std::string> waiter = spawn(s, awaitOther(doomed));
    s.advanceBy(1s);
    doomed.cancel();
    // The waiter learns of the cancellation on a turn of its own, with no need to reach the 5 s
    // mark.
    s.runUntilIdle();
    EXPECT_EQ(waiter.result(), "cancelled");

    // Awaiting a task that is already done does not suspend.
    TaskHandle<std::string> late = spawn(s, awaitOther(slow));
    s.runUntilIdle();
    EXPECT_EQ(late.result(), "7");
}

TEST(Task, CancellingAWaiterLeavesTheAwaitedTaskRunning) {
    ManualScheduler s;
    TaskHandle<int> slow = spawn(s, sleepThenAnswer(5s, 7));
    TaskHandle<std::string> waiter = spawn(s, awaitOther(slow));
    s.advanceBy(1s);
    waiter.cancel();
    // 1 + 4 s reaches the moment slow was due from the start; its timer must have survived the
    // waiter.
    s.advanceBy(4s);
    EXPECT_EQ(slow.result(), 7);
    EXPECT_TRUE(waiter.cancelled());
}

// co_await binds tighter than +, so 1 is added to the awaited value: 41 gives 42.
Task<int> awaitCompletion(Future<int> reply) { co_return co_await reply + 1; }

TEST(Task, ACompletionResumesItsWaitersOnTheExecutor) {
    ManualScheduler s;
    Completion<int> reply;
    TaskHandle<int> a = spawn(s, awaitCompletion(reply.future()));
    TaskHandle<int> b = spawn(s, awaitCompletion(reply.future()));
    // Lets both tasks reach their wait, so that the completion finds them suspended.
    s.runUntilIdle();
    EXPECT_TRUE(reply.complete(41));
    // The first value stands and later ones are refused; had 99 been taken, the results would be
    // 100.
    EXPECT_FALSE(reply.complete(99));
    EXPECT_FALSE(a.done());  // resumed on the executor's next turn, not inside complete()
    s.runUntilIdle();
    EXPECT_EQ(a.result(), 42);
    EXPECT_EQ(b.result(), 42);
}

TEST(Task, AnAbandonedCompletionCancelsItsWaiters) {
    ManualScheduler s;
    TaskHandle<int> h;
    {
        Completion<int> reply;
        h = spawn(s, awaitCompletion(reply.future()));
        // The task must already be waiting when the scope ends, since the test is about a
        // suspended waiter.
        s.runUntilIdle();
        EXPECT_FALSE(h.done());
    }
    EXPECT_TRUE(h.cancelled());
}

TEST(Task, TearingDownTheExecutorCancelsSuspendedTasks) {
    // Declared outside the scope because the sentinel writes to them while the scheduler is being
    // destroyed.
    bool destroyed = false, resumed = false;
    TaskHandle<> h;
    {
        ManualScheduler s;
        h = spawn(s, guardedSleep(&destroyed, &resumed));
        s.advanceBy(1s);
    }
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(h.cancelled());
    EXPECT_FALSE(resumed);
}

// Keeps what would end its wait in its own frame, as a wait with a time limit
// does: once the timer's job is dropped, only its executor can free it.
Task<void> awaitItsOwnCompletion(bool* destroyed) {
    Sentinel sentinel{destroyed};
    Completion<bool> done;
    Executor& executor = co_await currentExecutor();
    // The job holds its own copy of the completion. Dropping the job leaves the copy in the frame,
    // so the wait does not end as an abandoned one would.
    executor.postAfter(1h, [done]() mutable { done.complete(true); });
    co_await done.future();
}

Task<void> awaitTask(TaskHandle<> other, bool* destroyed, std::function<void()> suspending) {
    Sentinel sentinel{destroyed};
    suspending();
    co_await other;
}

TEST(Task, AnExecutorThatGoesEndsEveryTaskStillWaitingOnIt) {
    struct Case {
        const char* name;
        std::function<std::unique_ptr<Executor>()> make;
    };
    const Case cases[] = {
        {"virtual time", [] { return std::make_unique<ManualScheduler>(); }},
        {"a thread of its own", [] { return std::make_unique<WorkerExecutor>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ownDestroyed = false, waiterDestroyed = false;
        TaskHandle<> own, waiter;
        {
            std::unique_ptr<Executor> executor = c.make();
            std::promise<void> suspended;
            own = spawn(*executor, awaitItsOwnCompletion(&ownDestroyed));
            waiter = spawn(*executor, awaitTask(own, &waiterDestroyed, [&] { suspended.set_value(); }));
            // The manual scheduler has no thread, so it must be driven here or the wait below
            // would never return; 1 s stays well short of the 1 h timer.
            if (auto* manual = dynamic_cast<ManualScheduler*>(executor.get())) manual->advanceBy(1s);
            // Both bodies must have begun, since a task that never started has no sentinel to
            // destroy. own was spawned first, so a signal from waiter means that own has started
            // too.
            suspended.get_future().wait();
        }
        EXPECT_TRUE(own.cancelled());
        EXPECT_TRUE(ownDestroyed) << "its frame is freed";
        EXPECT_TRUE(waiter.cancelled());
        EXPECT_TRUE(waiterDestroyed);
    }
}

TEST(Task, ADetachedTaskRunsToTheEndWithoutAHandle) {
    ManualScheduler s;
    bool destroyed = false, resumed = false;
    (void)spawn(s, guardedSleep(&destroyed, &resumed));
    // The discarded handle does not cancel the task: it sleeps its full 10 s, and its frame is
    // freed at the end.
    s.advanceBy(10s);
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace korvix_app::runtime
