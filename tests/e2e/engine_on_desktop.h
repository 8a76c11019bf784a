#pragma once
// The application's engine service with the real korvix-engine on a korvix-sim
// desktop of its own, on a worker thread that stands for the application's
// main thread: what the engine-link and store tests start from. The engine
// inherits the test's environment, which is how it finds the desktop.

#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_service.h"
#include "app/core/engine_link/system_engine_platform.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/worker_executor.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {

struct EngineOnDesktop {
    using Displays = std::function<std::vector<std::uint32_t>()>;

    // The data folder is "Korvix" beside the desktop; `displays` gives the ids
    // of the displays connected when the engine's configuration is written.
    explicit EngineOnDesktop(const std::string& world = "default",
                             Displays displays = [] { return std::vector<std::uint32_t>{1}; })
        : desktop(world) {
        ::setenv("KORVIX_SIM_SOCKET", desktop.socket.c_str(), 1);
        auto platform = std::make_shared<korvix_app::engine_link::SystemEnginePlatform>(
            korvix_app::engine_link::SystemEnginePlatform::ownProgram(), std::move(displays));
        service = korvix_app::engine_link::EngineService::make(executor, clock, platform,
                                                               {data, desktop.engine_socket, logFile,
                                                                KORVIX_ENGINE_PROGRAM});
    }
    ~EngineOnDesktop() { ::unsetenv("KORVIX_SIM_SOCKET"); }
    EngineOnDesktop(const EngineOnDesktop&) = delete;
    EngineOnDesktop& operator=(const EngineOnDesktop&) = delete;

    std::string log() const { return file_text(logFile); }

    // Gone last: the desktop outlives the engine, the clock the thread.
    DesktopDaemon desktop;
    korvix_app::runtime::SystemClock clock;
    korvix_app::runtime::WorkerExecutor executor;
    std::filesystem::path data = desktop.folder / "Korvix";
    std::filesystem::path logFile = desktop.folder / "logs" / "engine.log";
    std::shared_ptr<korvix_app::engine_link::EngineService> service;
};

}  // namespace korvix::e2e
