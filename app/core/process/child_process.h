#pragma once
// A program started as a child process, watched by a thread of its own that
// reaps it the moment it ends. The handle can be asked whether the child still
// runs, signalled (never after it was reaped, so a reused process id is never
// hit) and waited for with or without a limit.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace korvix_app::process {

// Why a program could not be started: the system's description.
struct LaunchFailure {
    std::string reason;
    friend bool operator==(const LaunchFailure&, const LaunchFailure&) = default;
};

// How a child ended: its exit status, or the number of the signal that ended it.
struct Termination {
    std::int32_t status = 0;
    bool bySignal = false;
    friend bool operator==(const Termination&, const Termination&) = default;
};

// Where the child's standard output or error goes: the null device, or a
// descriptor of ours (duplicated into the child).
struct OutputTarget {
    static OutputTarget nullDevice() { return {}; }
    static OutputTarget descriptor(int fd) { return {fd}; }
    int fd = -1;
};

struct LaunchSpec {
    std::filesystem::path executable;
    std::vector<std::string> arguments;  // after the program's own name
    OutputTarget standardOutput;
    OutputTarget standardError;
    // Called once on the watcher thread when the child has ended and was reaped.
    std::function<void(Termination)> onTermination;
};

class ChildProcess {
public:
    // Starts the program with this process's environment and standard input,
    // default signal handling and no descriptors of ours beyond 0-2.
    static korvix::Result<std::shared_ptr<ChildProcess>, LaunchFailure> launch(LaunchSpec spec);

    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool isRunning() const { return !termination().has_value(); }
    std::optional<Termination> termination() const;
    // Sends the signal unless the child has already been reaped.
    bool signal(int number) const;
    // Waits at most `limit` for the end; the termination, or absent.
    std::optional<Termination> waitFor(std::chrono::milliseconds limit) const;
    Termination wait() const;

    struct Watch;

private:
    ChildProcess(pid_t pid, std::shared_ptr<Watch> watch) : pid_(pid), watch_(std::move(watch)) {}

    pid_t pid_;
    std::shared_ptr<Watch> watch_;
};

}  // namespace korvix_app::process
