#pragma once
// What the engine service needs of the system, behind one interface so its
// timing rules run in virtual time against a fake: starting the engine child,
// the socket, other processes, running the validator and the display list.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_failure.h"
#include "app/core/process/child_process.h"
#include "app/core/process/subprocess.h"
#include "app/core/runtime/task.h"
#include "base/result.h"

namespace korvix_app::engine_link {

// The engine child this application started.
class EngineProcess {
public:
    virtual ~EngineProcess() = default;
    virtual pid_t pid() const = 0;
    virtual bool isRunning() const = 0;
    // The exit status once it has ended (the signal number when a signal ended it).
    virtual std::optional<std::int32_t> terminationStatus() const = 0;
    virtual bool signal(int number) = 0;
};

class EnginePlatform {
public:
    virtual ~EnginePlatform() = default;

    virtual bool isExecutable(const std::filesystem::path& program) = 0;
    // `spec.onTermination` is called once, on any thread, when the child has ended.
    virtual korvix::Result<std::shared_ptr<EngineProcess>, process::LaunchFailure> launch(process::LaunchSpec spec) = 0;

    virtual runtime::Task<korvix::Result<std::string, EngineFailure>> exchange(std::string socketPath,
                                                                               std::string payload,
                                                                               std::chrono::seconds timeout) = 0;
    // The listener on the socket, when it runs as this user.
    virtual std::optional<pid_t> peerProcessID(const std::filesystem::path& socket) = 0;

    // A process of this user running the engine program.
    virtual bool isEngineProcess(pid_t pid) = 0;
    virtual std::optional<pid_t> parentOf(pid_t pid) = 0;
    // A live process running this application's own program: another copy.
    virtual bool isLiveHost(pid_t pid) = 0;
    // Has not ended (an ended process not yet reaped counts as ended).
    virtual bool isAlive(pid_t pid) = 0;
    // Signals a process found at the socket, only while it is still this
    // user's engine (its id may have been reused since it was looked up).
    virtual bool signalEngine(pid_t pid, int number) = 0;

    virtual runtime::Task<process::CollectedRun> runTool(std::filesystem::path program,
                                                         std::vector<std::string> arguments,
                                                         std::chrono::milliseconds timeout) = 0;
    // The ids of the displays connected now; empty when they cannot be read.
    virtual std::vector<std::uint32_t> connectedDisplays() = 0;
};

}  // namespace korvix_app::engine_link
