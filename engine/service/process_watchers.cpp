/*
 * Turns termination signals and the exit of a watched process into calls of the exit callback. A
 * signal handler passes each signal through a pipe to a detached thread, which makes the call
 * outside the handler's restrictions. A second detached thread blocks on the watched process and
 * calls once when it has gone.
 */
#include "engine/service/process_watchers.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "base/os_error.h"
#include "base/spdlog.h"

namespace korvix_engine::service {

namespace {

constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The write end of the pipe the signal handler wakes the watcher thread through.
std::atomic<int> signal_pipe_write{-1};

// Uses only calls that are allowed inside a signal handler. `errno` is put back because the
// handler may interrupt code that is about to read it.
extern "C" void on_termination_signal(int) {
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a flood of signals fills the pipe, and the thread wakes anyway.
    ssize_t ignored = ::write(signal_pipe_write.load(std::memory_order_relaxed), &byte, 1);
    (void)ignored;
    errno = saved;
}

void exit_on_signal(int read_fd, PostEvent post_exit) {
    char bytes[64];
    for (;;) {
        ssize_t got = ::read(read_fd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        // One read can gather several bytes: three signals waiting in the pipe make three posts.
        for (ssize_t i = 0; i < got; ++i) (void)post_exit();
    }
}

// Waits on a process handle; false when there is none to wait on.
bool wait_on_process_handle(pid_t pid) {
#ifdef SYS_pidfd_open
    int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return false;
    pollfd watched{fd, POLLIN, 0};
    int ready = 0;
    // A handled signal interrupts poll even with SA_RESTART, so the wait is taken up again.
    while ((ready = ::poll(&watched, 1, -1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    return ready > 0;
#else
    (void)pid;
    return false;
#endif
}

}  // namespace

korvix::Status install_exit_on_signal(PostEvent post_exit) {
    static std::atomic<bool> installed{false};
    if (installed.exchange(true)) return korvix::fail("the termination signal watcher is already installed");
    int fds[2];
    if (::pipe(fds) != 0) return korvix::fail(korvix::os_error_text(errno));
    for (int fd : fds) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    // The descriptor is stored and the reader started before any handler is installed, so the
    // first signal finds both ready.
    signal_pipe_write.store(fds[1]);
    try {
        std::thread(exit_on_signal, fds[0], std::move(post_exit)).detach();
    } catch (const std::system_error& error) {
        return korvix::fail(korvix::os_error_text(error.code().value()));
    }
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    // Lets slow calls such as read resume after the handler instead of failing with EINTR
    // elsewhere in the program.
    action.sa_flags = SA_RESTART;
    for (int signal : kTerminationSignals) {
        if (::sigaction(signal, &action, nullptr) != 0) return korvix::fail(korvix::os_error_text(errno));
    }
    return {};
}

std::optional<pid_t> host_process_to_watch(bool ignore_parent, pid_t parent) {
    if (ignore_parent || parent <= 1) return std::nullopt;
    return parent;
}

korvix::Status watch_parent_process(PostEvent post_exit) {
    auto host = host_process_to_watch(std::getenv(kIgnoreParentVariable) != nullptr, ::getppid());
    if (!host) return {};
    spdlog::info("watching host process {}", *host);
    try {
        // The thread outlives this call, so it owns its callback and process id rather than
        // referring to locals.
        std::thread([post_exit = std::move(post_exit), pid = *host] { watch_host_process(post_exit, pid); })
            .detach();
    } catch (const std::system_error& error) {
        return korvix::fail(korvix::os_error_text(error.code().value()));
    }
    return {};
}

void watch_host_process(PostEvent post_exit, pid_t pid, HostWatchOptions options) {
    // Falls back to checking at intervals when no handle can be opened or waited on. If the
    // process is already gone, kill fails with ESRCH and the loop ends at once; EPERM means it
    // exists but may not be signalled.
    if (!options.use_process_handle || !wait_on_process_handle(pid)) {
        while (::kill(pid, 0) == 0 || errno == EPERM) std::this_thread::sleep_for(options.poll_interval);
    }
    spdlog::warn("host process {} exited; shutting down and restoring windows", pid);
    (void)post_exit();
}

}  // namespace korvix_engine::service
