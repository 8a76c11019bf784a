// The main executor on the Qt event loop: jobs in posting order, delayed jobs
// after their delay and cancellable until they start, posts from other threads,
// and the tasks still waiting on it ended when it goes.

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <thread>

#include "app/core/runtime/task.h"
#include "app/ui/runtime/qt_executor.h"

namespace korvix_ui::runtime {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until the condition holds (or a generous bound passes,
// so a broken executor fails instead of hanging).
template <typename Condition>
void runUntil(Condition condition) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (condition()) loop.quit();
    });
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start(1);
    bound.start(10000);
    if (!condition()) loop.exec();
}

TEST(QtExecutor, RunsJobsInOrderOnItsThreadAndDropsCancelledTimers) {
    QtExecutor executor;
    std::vector<std::string> ran;
    executor.post([&] { ran.push_back("first"); });
    auto cancelled = executor.postAfter(1ms, [&] { ran.push_back("cancelled"); });
    executor.postAfter(5ms, [&] { ran.push_back("delayed"); });
    executor.post([&] { ran.push_back("second"); });
    EXPECT_TRUE(ran.empty());  // never inside the call that posts
    EXPECT_TRUE(executor.cancel(cancelled));
    EXPECT_FALSE(executor.cancel(cancelled));

    std::thread other([&] { executor.post([&] { ran.push_back("from another thread"); }); });
    other.join();
    runUntil([&] { return ran.size() == 4; });
    EXPECT_THAT(ran, ::testing::ElementsAre("first", "second", "from another thread", "delayed"));
}

TEST(QtExecutor, JobsStillWaitingAreDroppedWithTheExecutor) {
    auto alive = std::make_shared<int>(0);
    std::weak_ptr<int> watch = alive;
    {
        QtExecutor executor;
        executor.postAfter(1h, [alive = std::move(alive)] { ++*alive; });
    }
    EXPECT_TRUE(watch.expired());
    QCoreApplication::processEvents();
}

// Holds the Completion it awaits, as a wait with a time limit does: once the
// timer's job is dropped, only the executor's end can free its frame.
korvix_app::runtime::Task<void> awaitItsOwnCompletion(std::shared_ptr<int> token, bool* suspended) {
    korvix_app::runtime::Completion<bool> done;
    korvix_app::runtime::Executor& executor = co_await korvix_app::runtime::currentExecutor();
    executor.postAfter(1h, [done]() mutable { done.complete(true); });
    *suspended = true;
    co_await done.future();
    ++*token;
}

TEST(QtExecutor, TasksStillWaitingEndWithTheExecutor) {
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> watch = token;
    korvix_app::runtime::TaskHandle<> waiting, queued;
    {
        QtExecutor executor;
        bool suspended = false, unused = false;
        waiting = korvix_app::runtime::spawn(executor, awaitItsOwnCompletion(token, &suspended));
        runUntil([&] { return suspended; });
        ASSERT_TRUE(suspended);
        // Spawned but never started: its first step is still in the event queue.
        queued = korvix_app::runtime::spawn(executor, awaitItsOwnCompletion(std::move(token), &unused));
    }
    EXPECT_TRUE(waiting.cancelled());
    EXPECT_TRUE(queued.cancelled());
    EXPECT_TRUE(watch.expired()) << "both frames are freed";
    QCoreApplication::processEvents();
}

}  // namespace
}  // namespace korvix_ui::runtime
