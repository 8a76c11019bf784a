#include "app/core/process/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>

namespace korvix_app::process {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Asks the child to end at the time-out and kills it after the grace period;
// the termination, and whether the time-out came first.
std::pair<Termination, bool> awaitWithTimeout(const ChildProcess& child, std::chrono::milliseconds timeout) {
    if (auto ended = child.waitFor(timeout)) return {*ended, false};
    child.signal(SIGTERM);
    if (auto ended = child.waitFor(Subprocess::killGrace)) return {*ended, true};
    child.signal(SIGKILL);
    return {child.wait(), true};
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
    void closeWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    ~Pipe() {
        closeWrite();
        if (read >= 0) ::close(read);
    }
};

// How long the pipes are still read once the tool itself has ended: a
// grandchild that inherited them must not hold the caller.
constexpr std::chrono::milliseconds afterEndGrace{200};

// Reads both pipes until both ended or the deadline passed. `ended` becomes
// readable when the tool ends (a process descriptor; -1 when there is none).
void drain(int out, int err, int ended, std::string& outText, std::string& errText,
           SteadyClock::time_point deadline) {
    pollfd watched[3] = {{out, POLLIN, 0}, {err, POLLIN, 0}, {ended, POLLIN, 0}};
    std::string* texts[2] = {&outText, &errText};
    char buffer[8192];
    while (watched[0].fd >= 0 || watched[1].fd >= 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) return;
        const int ready = ::poll(watched, 3, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return;
        if (watched[2].fd >= 0 && watched[2].revents != 0) {
            watched[2].fd = -1;
            deadline = std::min(deadline, SteadyClock::now() + afterEndGrace);
        }
        for (int i = 0; i < 2; ++i) {
            if (watched[i].fd < 0 || watched[i].revents == 0) continue;
            const ssize_t got = ::read(watched[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0)
                watched[i].fd = -1;
            else
                texts[i]->append(buffer, static_cast<std::size_t>(got));
        }
    }
}

// A descriptor that becomes readable when the process ends, or -1.
int processDescriptor(pid_t pid) {
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd < 0 ? -1 : static_cast<int>(fd);
}

}  // namespace

korvix::Result<std::int32_t, LaunchFailure> Subprocess::run(const std::filesystem::path& path,
                                                            const std::vector<std::string>& arguments,
                                                            std::chrono::milliseconds timeout) {
    auto child = ChildProcess::launch({path, arguments, OutputTarget::nullDevice(), OutputTarget::nullDevice(), {}});
    if (!child) return korvix::fail(std::move(child).error());
    return awaitWithTimeout(**child, timeout).first.status;
}

CollectedRun runCollecting(const std::filesystem::path& path, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds timeout) {
    Pipe out, err;
    if (!out.open() || !err.open()) return {-1, {}, "could not create pipes for " + path.string(), false};
    auto child = ChildProcess::launch(
        {path, arguments, OutputTarget::descriptor(out.write), OutputTarget::descriptor(err.write), {}});
    out.closeWrite();
    err.closeWrite();
    if (!child) return {-1, {}, std::move(child).error().reason, false};

    CollectedRun run;
    // The pipes are read while the tool runs, until they end, the tool ends or
    // the time-out comes.
    const auto start = SteadyClock::now();
    const int ended = processDescriptor((*child)->pid());
    // Reaped already: its end is known, so only what is left is read.
    const auto readUntil = ended < 0 && !(*child)->isRunning() ? start + afterEndGrace : start + timeout;
    drain(out.read, err.read, ended, run.standardOutput, run.standardError, readUntil);
    if (ended >= 0) ::close(ended);
    const auto [termination, timedOut] =
        awaitWithTimeout(**child, std::chrono::ceil<std::chrono::milliseconds>(
                                      std::max(timeout - (SteadyClock::now() - start), SteadyClock::duration::zero())));
    // What is left in the pipes after the end, without waiting for a grandchild.
    drain(out.read, err.read, -1, run.standardOutput, run.standardError, SteadyClock::now() + afterEndGrace);
    run.exitStatus = termination.status;
    run.stoppedAtTimeout = timedOut;
    return run;
}

}  // namespace korvix_app::process
