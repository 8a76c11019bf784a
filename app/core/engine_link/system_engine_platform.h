#pragma once
// The engine service's platform on this system: real processes, the Unix
// socket, /proc, and the displays of the desktop the application runs on.

#include <functional>

#include "app/core/engine_link/background_calls.h"
#include "app/core/engine_link/engine_platform.h"

namespace korvix_app::engine_link {

class SystemEnginePlatform final : public EnginePlatform {
public:
    // `hostProgram`: the program a copy of this application runs (by default
    // this process's own). `displays` lists the connected displays.
    SystemEnginePlatform(std::filesystem::path hostProgram, std::function<std::vector<std::uint32_t>()> displays);
    // This process's own program.
    static std::filesystem::path ownProgram();

    bool isExecutable(const std::filesystem::path& program) override;
    korvix::Result<std::shared_ptr<EngineProcess>, process::LaunchFailure> launch(process::LaunchSpec spec) override;
    runtime::Task<korvix::Result<std::string, EngineFailure>> exchange(std::string socketPath, std::string payload,
                                                                       std::chrono::seconds timeout) override;
    std::optional<pid_t> peerProcessID(const std::filesystem::path& socket) override;
    bool isEngineProcess(pid_t pid) override;
    std::optional<pid_t> parentOf(pid_t pid) override;
    bool isLiveHost(pid_t pid) override;
    bool isAlive(pid_t pid) override;
    bool signalEngine(pid_t pid, int number) override;
    runtime::Task<process::CollectedRun> runTool(std::filesystem::path program, std::vector<std::string> arguments,
                                                 std::chrono::milliseconds timeout) override;
    std::vector<std::uint32_t> connectedDisplays() override;

private:
    std::filesystem::path hostProgram_;
    std::function<std::vector<std::uint32_t>()> displays_;
    BackgroundCalls background_;
};

}  // namespace korvix_app::engine_link
