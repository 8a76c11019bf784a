// The application's engine link against the real korvix-engine on the
// korvix-sim desktop: the engine service starts the engine, asks for its state,
// sends a command that moves a window and a configuration the engine adopts,
// starts it again after it was killed, and at quit every window is back.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_service.h"
#include "app/core/engine_link/system_engine_platform.h"
#include "app/core/runtime/worker_executor.h"
#include "app/core/testing/run_to_completion.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_listing.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;
namespace link = korvix_app::engine_link;
namespace runtime = korvix_app::runtime;
using korvix_engine::formats::testing::ScratchFolder;

// The engine service on a real executor, its engine on a desktop of its own.
struct LinkedDesktop {
    ScratchFolder folder;
    fs::path simSocket = folder / "sim.sock";
    std::unique_ptr<Child> daemon;
    runtime::SystemClock clock;
    runtime::WorkerExecutor executor;
    std::shared_ptr<link::EngineService> service;
    std::mutex exitsMutex;
    std::vector<std::int32_t> exits;
    int gap = 12;

    LinkedDesktop() {
        daemon = std::make_unique<Child>(
            std::vector<std::string>{KORVIX_SIM_PROGRAM, "serve", "--socket", simSocket.string(), "--world", "default"},
            std::vector<std::string>{}, folder / "sim");
        eventually([&] { return daemon->out().find("serving") != std::string::npos; });
        // The engine inherits the application's environment: this is how it finds the desktop.
        ::setenv("KORVIX_SIM_SOCKET", simSocket.c_str(), 1);
        auto platform = std::make_shared<link::SystemEnginePlatform>(link::SystemEnginePlatform::ownProgram(),
                                                                     [] { return std::vector<std::uint32_t>{1}; });
        service = link::EngineService::make(
            executor, clock, platform,
            {folder / "data", folder / "engine.sock", folder / "logs" / "engine.log", KORVIX_ENGINE_PROGRAM});
        service->setExitHandler([this](std::int32_t status) {
            std::lock_guard lock(exitsMutex);
            exits.push_back(status);
        });
    }
    ~LinkedDesktop() {
        run(service->shutdown());
        ::unsetenv("KORVIX_SIM_SOCKET");
        run_to_end({KORVIX_SIM_PROGRAM, "--socket", simSocket.string(), "stop"}, folder / "stop");
        daemon->wait(5s);
    }

    template <class T>
    T run(runtime::Task<T> task) {
        return korvix_app::testing::runToCompletion(executor, std::move(task));
    }

    link::ConfigurationDocument configuration() const {
        return [gap = gap](const std::vector<std::uint32_t>&) {
            korvix::json::Object document;
            document.set("schemaVersion", korvix::json::Value(2));
            document.set("gap", korvix::json::Value(gap));
            return document;
        };
    }

    // Window id → frame, as the desktop lists them.
    std::map<std::uint64_t, korvix::json::Value> frames() {
        return window_frames(
            run_to_end({KORVIX_SIM_PROGRAM, "--socket", simSocket.string(), "windows"}, folder / "windows").out);
    }
    std::vector<std::int32_t> exitStatuses() {
        std::lock_guard lock(exitsMutex);
        return exits;
    }
};

// The managed windows of a state, in the strip's order of columns.
std::vector<std::int64_t> columnOrder(const link::EngineState& state) {
    std::vector<std::int64_t> order;
    if (state.groups) {
        for (const auto& group : *state.groups) order.push_back(group.windowIds.front());
    }
    return order;
}

TEST(EngineLink, StartCommandConfigureCrashRestartAndQuitOnTheDesktop) {
    LinkedDesktop desktop;
    ASSERT_NE(desktop.daemon->out().find("serving"), std::string::npos) << desktop.daemon->err();
    const auto before = desktop.frames();
    ASSERT_GE(before.size(), 2u);
    {
        // An engine whose service does not answer "status" yet cannot be linked to.
        LinkedDesktop probe;
        auto engine = std::make_unique<Child>(
            std::vector<std::string>{KORVIX_ENGINE_PROGRAM, "run", "--socket", (probe.folder / "probe.sock").string(),
                                     "--config", (probe.folder / "probe.json").string()},
            std::vector<std::string>{"KORVIX_SIM_SOCKET=" + probe.simSocket.string()}, probe.folder / "probe");
        eventually([&] { return fs::exists(probe.folder / "probe.sock"); });
        const Finished answer = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket",
                                            (probe.folder / "probe.sock").string(), "--action", "status"},
                                           probe.folder / "probe-request");
        if (answer.out.find("Unknown action: status") != std::string::npos) GTEST_SKIP() << answer.out;
    }

    const link::StateResult started = desktop.run(desktop.service->start(desktop.configuration()));
    ASSERT_TRUE(started.ok()) << started.error().errorDescription() << "\n" << file_text(desktop.folder / "logs" / "engine.log");
    ASSERT_TRUE(started->has_value());
    EXPECT_TRUE((*started)->running);

    const link::StateResult status = desktop.run(desktop.service->request("status", {}, 2));
    ASSERT_TRUE(status.ok()) << status.error().errorDescription();
    const std::vector<std::int64_t> order = columnOrder(**status);
    ASSERT_GE(order.size(), 2u);

    // The last column moves to the front.
    korvix::json::Object moveArgs;
    moveArgs.set("id", korvix::json::Value(order.back()));
    moveArgs.set("position", korvix::json::Value(1));
    const link::StateResult moved = desktop.run(desktop.service->request("move-to", moveArgs, 2));
    ASSERT_TRUE(moved.ok()) << moved.error().errorDescription();
    EXPECT_TRUE(eventually([&] {
        const auto now = desktop.run(desktop.service->request("status", {}, 2));
        return now.ok() && columnOrder(**now).front() == order.back();
    }));

    // A configuration change the engine adopts and reports back.
    desktop.gap = 20;
    auto configureArgs = desktop.configuration()({1});
    const link::StateResult configured = desktop.run(desktop.service->request("configure", configureArgs, 2));
    ASSERT_TRUE(configured.ok()) << configured.error().errorDescription();
    EXPECT_TRUE(eventually([&] {
        const auto now = desktop.run(desktop.service->request("status", {}, 2));
        return now.ok() && (*now)->config && (*now)->config->gap == 20;
    }));

    // The engine is killed: the service hears of it, and a new start brings
    // the engine back with the windows in its strip.
    const pid_t first = desktop.service->child()->pid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return desktop.exitStatuses() == std::vector<std::int32_t>{SIGKILL}; }));
    const link::StateResult restarted = desktop.run(desktop.service->start(desktop.configuration()));
    ASSERT_TRUE(restarted.ok()) << restarted.error().errorDescription();
    EXPECT_NE(desktop.service->child()->pid(), first);
    EXPECT_TRUE(eventually([&] {
        const auto now = desktop.run(desktop.service->request("status", {}, 2));
        return now.ok() && columnOrder(**now).size() == order.size();
    }));

    // Quitting puts every window back where it was before the engine came.
    desktop.run(desktop.service->shutdown());
    EXPECT_TRUE(eventually([&] { return desktop.frames() == before; }));
    EXPECT_EQ(desktop.exitStatuses(), std::vector<std::int32_t>{SIGKILL}) << "a stop asked for is no exit";
}

}  // namespace
}  // namespace korvix::e2e
