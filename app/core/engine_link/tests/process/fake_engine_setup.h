#pragma once
// For the real-process tests: the engine service as the program makes it, on
// an executor of its own thread and in real time, starting the fake engine
// program (KORVIX_FAKE_ENGINE, a stand-in for korvix-engine) in a private
// folder. The fake engine does what `data/fake-engine.json` scripts and logs
// the requests it reads to `data/fake-engine-requests.log`.

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/engine_link/engine_service.h"
#include "app/core/engine_link/system_engine_platform.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/worker_executor.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::engine_link::testing {

struct FakeEngineSetup {
    korvix::testing::ScratchFolder scratch;
    std::filesystem::path data = scratch / "data";
    std::filesystem::path socket = scratch / "run" / "korvix.sock";
    std::filesystem::path engineLog = scratch / "logs" / "engine.log";
    runtime::SystemClock clock;
    runtime::WorkerExecutor executor;

    FakeEngineSetup() {
        std::filesystem::create_directories(socket.parent_path());
        std::filesystem::create_directories(data);
    }

    // A service on `executor` that starts the fake engine for display 1; the
    // engine counts as `hostProgram`'s.
    std::shared_ptr<engine_link::EngineService> fakeEngineService(
        std::filesystem::path hostProgram = engine_link::SystemEnginePlatform::ownProgram()) {
        auto platform = std::make_shared<engine_link::SystemEnginePlatform>(
            std::move(hostProgram), [] { return std::vector<std::uint32_t>{1}; });
        return engine_link::EngineService::make(executor, clock, platform,
                                                {data, socket, engineLog, KORVIX_FAKE_ENGINE});
    }

    void script(const std::string& json) const { korvix::testing::put_file(data / "fake-engine.json", json); }
    std::string requestsSeen() const { return korvix::testing::file_text(data / "fake-engine-requests.log"); }
    std::string engineLogText() const { return korvix::testing::file_text(engineLog); }
};

}  // namespace korvix_app::engine_link::testing
