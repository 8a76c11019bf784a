#pragma once
// Running a command-line tool to its end.
//
// `run` reports only how the tool ended (its output is discarded); `runCollecting`
// also gathers both outputs. Neither waits without limit: at the time-out the
// tool is asked to terminate, and a tool that ignores that is killed after a
// short grace period.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/process/child_process.h"
#include "base/result.h"

namespace korvix_app::process {

class Subprocess {
public:
    // How long a tool that was asked to terminate may take before it is killed.
    static constexpr std::chrono::milliseconds killGrace{1'000};

    // The tool's exit status (the signal number when a signal ended it), or why
    // it could not be started. Blocks the calling thread.
    static korvix::Result<std::int32_t, LaunchFailure> run(const std::filesystem::path& path,
                                                           const std::vector<std::string>& arguments,
                                                           std::chrono::milliseconds timeout);
};

// A tool run whose outputs were kept.
struct CollectedRun {
    std::int32_t exitStatus = 0;
    std::string standardOutput;
    std::string standardError;
    // The time-out ended the run: the status says how it was stopped, not what
    // the tool decided.
    bool stoppedAtTimeout = false;
};

// Runs the tool with both outputs on pipes, read while it runs so a talkative
// tool never blocks on a full pipe. A tool that cannot be started gives status
// -1 with the reason as its standard error. Blocks the calling thread.
CollectedRun runCollecting(const std::filesystem::path& path, const std::vector<std::string>& arguments,
                           std::chrono::milliseconds timeout);

}  // namespace korvix_app::process
