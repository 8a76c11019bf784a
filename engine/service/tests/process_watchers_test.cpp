// The watchers post the exit event when a termination signal arrives or the
// watched process ends.

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/service/process_watchers.h"
#include "base/testing/patience.h"

namespace korvix_engine::service {
namespace {

using namespace std::chrono_literals;

// Counts posted exit events and lets a test wait for a number of them.
class ExitCounter {
public:
    PostEvent post() {
        return [this]() -> korvix::Result<void, core::EngineError> {
            {
                std::lock_guard lock(mutex_);
                ++count_;
            }
            changed_.notify_all();
            return korvix::fail(core::EngineError::generic("sending on a closed channel"));
        };
    }
    // A guard against a hang, not a measure of speed.
    bool reaches(int count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, korvix::testing::give_up_after(), [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_ = 0;
};

pid_t idle_child() {
    pid_t pid = ::fork();
    if (pid == 0) {
        for (;;) ::pause();
    }
    return pid;
}

TEST(HostProcessToWatch, Table) {
    EXPECT_EQ(host_process_to_watch(false, 4242), 4242);
    EXPECT_EQ(host_process_to_watch(true, 4242), std::nullopt);
    EXPECT_EQ(host_process_to_watch(false, 1), std::nullopt);
    EXPECT_EQ(host_process_to_watch(false, 0), std::nullopt);
}

TEST(WatchHostProcess, PostsExitWhenTheProcessEnds) {
    for (bool handle : {true, false}) {
        SCOPED_TRACE(handle ? "process handle" : "polling");
        ExitCounter exits;
        pid_t child = idle_child();
        ASSERT_GT(child, 0);
        std::thread watcher(watch_host_process, exits.post(), child, HostWatchOptions{10ms, handle});
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        EXPECT_TRUE(exits.reaches(1));
        watcher.join();
    }
}

// The engine's parent is a process that ends while the engine goes on: the
// engine (a grandchild here) reports the exit through a pipe.
TEST(WatchParentProcess, PostsExitWhenTheParentEnds) {
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    pid_t parent = ::fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        int ready[2];
        if (::pipe(ready) != 0) ::_exit(1);
        pid_t engine = ::fork();
        if (engine == 0) {
            ::unsetenv(kIgnoreParentVariable);
            ::alarm(30);  // never outlives a failed test by long
            auto watching = watch_parent_process([fd = report[1]]() -> korvix::Result<void, core::EngineError> {
                ssize_t ignored = ::write(fd, "x", 1);
                (void)ignored;
                ::_exit(0);
            });
            char byte = watching ? 'w' : 'f';
            ssize_t ignored = ::write(ready[1], &byte, 1);
            (void)ignored;
            for (;;) ::pause();
        }
        char byte = 0;
        ssize_t got = ::read(ready[0], &byte, 1);
        ::_exit(got == 1 && byte == 'w' ? 0 : 1);
    }
    ::close(report[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(parent, &status, 0), parent);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the watcher did not start";

    pollfd reported{report[0], POLLIN, 0};
    ASSERT_EQ(::poll(&reported, 1, 20'000), 1) << "no exit event after the parent ended";
    char byte = 0;
    EXPECT_EQ(::read(report[0], &byte, 1), 1);
    EXPECT_EQ(byte, 'x');
    ::close(report[0]);
}

// In a child process, so the test program keeps the usual signal handling.
// Exit status: 0 when every signal posted exactly one exit and a second
// installation was refused.
TEST(ExitOnSignal, EveryTerminationSignalPostsOneExit) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);  // never outlives a failed test by long
        int posted[2];
        if (::pipe(posted) != 0) ::_exit(10);
        auto post = [fd = posted[1]]() -> korvix::Result<void, core::EngineError> {
            ssize_t ignored = ::write(fd, "x", 1);
            (void)ignored;
            return korvix::fail(core::EngineError::generic("sending on a closed channel"));
        };
        if (!install_exit_on_signal(post)) ::_exit(11);
        int step = 0;
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGTERM}) {
            ++step;
            ::raise(signal);
            char byte = 0;
            if (::read(posted[0], &byte, 1) != 1) ::_exit(20 + step);
        }
        pollfd more{posted[0], POLLIN, 0};
        if (::poll(&more, 1, 50) != 0) ::_exit(30);  // one exit per signal, no more
        if (install_exit_on_signal(post)) ::_exit(31);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace korvix_engine::service
