/*
 * Connects the engine service to real processes and the engine's socket. Launched children are
 * wrapped so that callers see only the engine process interface, while questions about other
 * processes go by process id to the ownership helpers. Socket exchanges and tool runs are handed
 * to the background runner and awaited, whereas the remaining calls do their work directly in the
 * caller. Signals by process id pass an ownership check first; signals through a launched child's
 * wrapper go straight to that child.
 */
#include "app/core/engine_link/system_engine_platform.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/core/engine_link/engine_ownership.h"
#include "app/core/engine_link/unix_socket_transport.h"

namespace korvix_app::engine_link {

namespace {

// Forwards each call to the child it shares ownership of, so the child object lives at least as
// long as this wrapper.
class SystemEngineProcess final : public EngineProcess {
public:
    explicit SystemEngineProcess(std::shared_ptr<process::ChildProcess> child) : child_(std::move(child)) {}
    pid_t pid() const override { return child_->pid(); }
    bool isRunning() const override { return child_->isRunning(); }
    std::optional<std::int32_t> terminationStatus() const override {
        auto end = child_->termination();
        // No recorded end means no status, which keeps a missing result distinct from an exit
        // status of 0.
        if (!end) return std::nullopt;
        return end->status;
    }
    bool signal(int number) override { return child_->signal(number); }

private:
    std::shared_ptr<process::ChildProcess> child_;
};

}  // namespace

SystemEnginePlatform::SystemEnginePlatform(std::filesystem::path hostProgram,
                                           std::function<std::vector<std::uint32_t>()> displays)
    : hostProgram_(std::move(hostProgram)), displays_(std::move(displays)) {}

std::filesystem::path SystemEnginePlatform::ownProgram() {
    // An unreadable program path becomes an empty one, and isLiveHost matches no process against
    // an empty host program.
    return EngineOwnership::executable(::getpid()).value_or(std::filesystem::path());
}

bool SystemEnginePlatform::isExecutable(const std::filesystem::path& program) {
    struct stat info {};
    // The regular file test is needed because directories can carry the execute permission too.
    // Since stat follows links, a link to a program passes.
    return ::stat(program.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(program.c_str(), X_OK) == 0;
}

korvix::Result<std::shared_ptr<EngineProcess>, process::LaunchFailure> SystemEnginePlatform::launch(
    process::LaunchSpec spec) {
    auto child = process::ChildProcess::launch(std::move(spec));
    if (!child) return korvix::fail(std::move(child).error());
    return std::shared_ptr<EngineProcess>(std::make_shared<SystemEngineProcess>(std::move(*child)));
}

runtime::Task<korvix::Result<std::string, EngineFailure>> SystemEnginePlatform::exchange(std::string socketPath,
                                                                                        std::string payload,
                                                                                        std::chrono::seconds timeout) {
    // The call takes the path and payload over by move, so it does not refer to this coroutine's
    // parameters while it runs.
    std::function<korvix::Result<std::string, EngineFailure>()> work =
        [socketPath = std::move(socketPath), payload = std::move(payload), timeout] {
            return UnixSocketTransport::exchange(socketPath, payload, timeout);
        };
    co_return co_await background_.run(std::move(work));
}

std::optional<pid_t> SystemEnginePlatform::peerProcessID(const std::filesystem::path& socket) {
    return UnixSocketTransport::peerProcessID(socket.string());
}

bool SystemEnginePlatform::isEngineProcess(pid_t pid) {
    return EngineOwnership::isEngineProcess(pid, ::geteuid());
}

std::optional<pid_t> SystemEnginePlatform::parentOf(pid_t pid) { return EngineOwnership::parent(pid); }

bool SystemEnginePlatform::isLiveHost(pid_t pid) {
    if (!isAlive(pid)) return false;
    const auto program = EngineOwnership::executable(pid);
    // Being alive is not enough: a process id may now belong to some other program, so its
    // executable must equal the host program.
    return program && !hostProgram_.empty() && *program == hostProgram_;
}

bool SystemEnginePlatform::isAlive(pid_t pid) { return EngineOwnership::isRunning(pid); }

bool SystemEnginePlatform::signalEngine(pid_t pid, int number) {
    // Checked again for every signal, because the system can give the id of an ended engine to an
    // unrelated process.
    if (!isEngineProcess(pid)) return false;
    return ::kill(pid, number) == 0;
}

runtime::Task<process::CollectedRun> SystemEnginePlatform::runTool(std::filesystem::path program,
                                                                   std::vector<std::string> arguments,
                                                                   std::chrono::milliseconds timeout) {
    std::function<process::CollectedRun()> work = [program = std::move(program), arguments = std::move(arguments),
                                                    timeout] { return process::runCollecting(program, arguments, timeout); };
    co_return co_await background_.run(std::move(work));
}

// Calling an empty std::function would throw, so a platform made without a display source reports
// no displays.
std::vector<std::uint32_t> SystemEnginePlatform::connectedDisplays() { return displays_ ? displays_() : std::vector<std::uint32_t>{}; }

}  // namespace korvix_app::engine_link
