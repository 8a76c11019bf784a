/*
 * Starts a program with posix_spawn and hands its process id to a detached thread that waits for
 * it to end. The handle and that thread share one Watch, whose mutex orders signalling against
 * reaping. The thread first blocks further signals, then reaps, then publishes the termination,
 * wakes the waiters and runs the callback last.
 */
#include "app/core/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

extern char** environ;

namespace korvix_app::process {

// Held through a shared pointer by both the handle and the watcher thread, so it lives until the
// later of the two is done.
struct ChildProcess::Watch {
    std::mutex mutex;
    std::condition_variable ended;
    bool reaping = false;  // the child is a zombie about to be reaped: no more signals
    std::optional<Termination> termination;
    std::function<void(Termination)> onTermination;
};

namespace {

Termination terminationOf(const siginfo_t& info) {
    if (info.si_code == CLD_EXITED) return {info.si_status, false};
    return {info.si_status, true};
}

void watchChild(pid_t pid, const std::shared_ptr<ChildProcess::Watch>& watch) {
    siginfo_t info{};
    int result;
    // Learn of the end without reaping, so the id stays ours while signals are shut off.
    do {
        result = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    } while (result != 0 && errno == EINTR);
    {
        // Taking the lock waits for a signal() call in progress; later ones see the flag and
        // refuse. Reaping before this could let kill() hit a reused id.
        std::lock_guard lock(watch->mutex);
        watch->reaping = true;
    }
    // Someone else reaped it (ECHILD): its status is lost.
    const Termination termination = result == 0 ? terminationOf(info) : Termination{-1, false};
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    // The callback is moved out and run after the lock is released, so it may call termination()
    // or signal() without deadlocking. Waiters can therefore return before it has run.
    std::function<void(Termination)> notify;
    {
        std::lock_guard lock(watch->mutex);
        watch->termination = termination;
        notify = std::move(watch->onTermination);
    }
    watch->ended.notify_all();
    if (notify) notify(termination);
}

}  // namespace

korvix::Result<std::shared_ptr<ChildProcess>, LaunchFailure> ChildProcess::launch(LaunchSpec spec) {
    std::vector<std::string> words;
    words.push_back(spec.executable.string());
    words.insert(words.end(), spec.arguments.begin(), spec.arguments.end());
    std::vector<char*> argv;
    // These pointers refer into the strings of words, so words must not change until the spawn is
    // done.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto redirect = [&](const OutputTarget& target, int slot) {
        if (target.fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, target.fd, slot);
        else
            posix_spawn_file_actions_addopen(&actions, slot, "/dev/null", O_WRONLY, 0);
    };
    // File actions run in the order added: the targets are duplicated onto 1 and 2 before
    // everything from 3 up is closed.
    redirect(spec.standardOutput, STDOUT_FILENO);
    redirect(spec.standardError, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    // Ignored signals and the signal mask would otherwise carry over into the program, which might
    // then not react to SIGTERM.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself. On failure no thread starts and the termination
    // callback does not run.
    if (error != 0) return korvix::fail(LaunchFailure{spec.executable.string() + ": " + std::strerror(error)});

    auto watch = std::make_shared<Watch>();
    watch->onTermination = std::move(spec.onTermination);
    std::thread(watchChild, pid, watch).detach();
    return std::shared_ptr<ChildProcess>(new ChildProcess(pid, std::move(watch)));
}

// Dropping the handle neither stops nor waits for the child; the watcher still reaps it.
ChildProcess::~ChildProcess() = default;

std::optional<Termination> ChildProcess::termination() const {
    std::lock_guard lock(watch_->mutex);
    return watch_->termination;
}

bool ChildProcess::signal(int number) const {
    // The lock is held across kill(), so the child cannot be reaped between the check and the
    // signal.
    std::lock_guard lock(watch_->mutex);
    if (watch_->reaping) return false;
    return ::kill(pid_, number) == 0;
}

std::optional<Termination> ChildProcess::waitFor(std::chrono::milliseconds limit) const {
    std::unique_lock lock(watch_->mutex);
    // The predicate covers a child that ended before the wait began as well as spurious wake-ups.
    watch_->ended.wait_for(lock, limit, [&] { return watch_->termination.has_value(); });
    return watch_->termination;
}

Termination ChildProcess::wait() const {
    std::unique_lock lock(watch_->mutex);
    watch_->ended.wait(lock, [&] { return watch_->termination.has_value(); });
    return *watch_->termination;
}

}  // namespace korvix_app::process
