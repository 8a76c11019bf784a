// The store supervising a real engine process (the fake engine program)
// through the engine service, on an executor of its own thread and in real
// time: what virtual time cannot show is that the service's exit reports, its
// process handling and the store's recovery fit together.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>

#include "app/core/engine_link/engine_ownership.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/engine_link/system_engine_platform.h"
#include "app/core/runtime/worker_executor.h"
#include "app/core/store/app_store.h"
#include "app/core/testing/run_to_completion.h"
#include "base/json/writer.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvix::testing::file_text;
using korvix::testing::put_file;
using korvix::testing::ScratchFolder;
using korvix_app::testing::eventually;

struct SupervisedFakeEngine : ::testing::Test {
    ScratchFolder scratch;
    fs::path data = scratch / "data";
    runtime::SystemClock clock;
    runtime::WorkerExecutor main;
    std::shared_ptr<engine_link::EngineService> service;
    std::shared_ptr<AppStore> app;

    // A function run on the store's thread; its value.
    template <class F>
    auto on(F f) {
        return korvix_app::testing::runOn(main, std::move(f));
    }
    template <class F>
    void run(F operation) {
        korvix_app::testing::runToCompletion(main, on([&] { return operation(*app); }));
    }

    SupervisedFakeEngine() {
        fs::create_directories(scratch / "run");
        fs::create_directories(data);
        auto platform = std::make_shared<engine_link::SystemEnginePlatform>(
            engine_link::SystemEnginePlatform::ownProgram(), [] { return std::vector<std::uint32_t>{1}; });
        service = engine_link::EngineService::make(
            main, clock, platform,
            {data, scratch / "run" / "korvix.sock", scratch / "logs" / "engine.log", KORVIX_FAKE_ENGINE});
        settings::PersistedSettings settings;
        settings.onboarded = true;
        put_file(data / "settings.json", korvix::json::to_compact(settings.encode()));

        AppEnvironment environment;
        environment.executor = &main;
        environment.clock = &clock;
        environment.engine = service;
        environment.isTrusted = [] { return true; };
        environment.touchesSystem = false;
        environment.connectedDisplays = [] { return std::vector<std::uint32_t>{1}; };
        environment.engineLog = scratch / "logs" / "engine.log";
        app = on([&] { return AppStore::make(data, environment); });
    }
    ~SupervisedFakeEngine() override {
        run([](AppStore& s) { return s.shutdown(); });
        on([this] {
            app.reset();
            return true;
        });
    }

    void script(const std::string& json) { put_file(data / "fake-engine.json", json); }
    std::string requestsSeen() const { return file_text(data / "fake-engine-requests.log"); }
    pid_t enginePid() {
        return on([this] { return service->child() ? service->child()->pid() : pid_t{0}; });
    }
};

TEST_F(SupervisedFakeEngine, AKilledEngineIsRestartedAndQuitRestoresAndStopsIt) {
    run([](AppStore& s) { return s.launch(); });
    ASSERT_TRUE(on([&] { return app->live().running(); })) << file_text(scratch / "logs" / "engine.log");
    // The monitor keeps asking with the revision it holds.
    EXPECT_TRUE(eventually([&] { return requestsSeen().find(R"("action":"wait-status")") != std::string::npos; }));

    const pid_t first = enginePid();
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_TRUE(eventually([&] {
        return on([&] {
            return app->sessions().current() == 2 && app->live().running() && service->child() &&
                   service->child()->pid() != first;
        });
    })) << file_text(scratch / "logs" / "engine.log");
    EXPECT_FALSE(on([&] { return app->banner().has_value(); })) << "a restarted engine takes the warning away";

    const pid_t second = enginePid();
    run([](AppStore& s) { return s.shutdown(); });
    EXPECT_NE(requestsSeen().find(R"("action":"restore")"), std::string::npos);
    EXPECT_TRUE(eventually([&] { return !engine_link::EngineOwnership::isRunning(second); }));
}

TEST_F(SupervisedFakeEngine, AnEngineRefusedThePermissionCountsOneRefusal) {
    // Both the failed start and the child's exit report status 77.
    script(R"({"exitWith": 77})");
    run([](AppStore& s) { return s.launch(); });
    // The service writes the end into the engine's log, then reports it in the same turn.
    EXPECT_TRUE(eventually([&] {
        return file_text(scratch / "logs" / "engine.log").find("engine exited with status 77") != std::string::npos;
    }));
    EXPECT_EQ(on([&] { return app->trust().refusals; }), 1);
    EXPECT_EQ(on([&] { return app->readiness(); }), Readiness::accessibilityRefused);
}

}  // namespace
}  // namespace korvix_app::store
