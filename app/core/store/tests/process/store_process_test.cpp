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
#include "app/core/store/app_store.h"
#include "app/core/engine_link/tests/process/fake_engine_setup.h"
#include "app/core/testing/run_to_completion.h"
#include "base/json/writer.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using korvix::testing::file_text;
using korvix::testing::put_file;
using korvix_app::testing::eventually;

struct SupervisedFakeEngine : ::testing::Test, engine_link::testing::FakeEngineSetup {
    std::shared_ptr<engine_link::EngineService> service = fakeEngineService();
    std::shared_ptr<AppStore> app;

    // A function run on the store's thread; its value.
    template <class F>
    auto on(F f) {
        return korvix_app::testing::runOn(executor, std::move(f));
    }
    template <class F>
    void run(F operation) {
        korvix_app::testing::runToCompletion(executor, on([&] { return operation(*app); }));
    }

    SupervisedFakeEngine() {
        settings::PersistedSettings settings;
        settings.onboarded = true;
        put_file(data / "settings.json", korvix::json::to_compact(settings.encode()));

        AppEnvironment environment;
        environment.executor = &executor;
        environment.clock = &clock;
        environment.engine = service;
        environment.isTrusted = [] { return true; };
        environment.touchesSystem = false;
        environment.connectedDisplays = [] { return std::vector<std::uint32_t>{1}; };
        environment.engineLog = engineLog;
        app = on([&] { return AppStore::make(data, environment); });
    }
    ~SupervisedFakeEngine() override {
        run([](AppStore& s) { return s.shutdown(); });
        on([this] {
            app.reset();
            return true;
        });
    }

    pid_t enginePid() {
        return on([this] { return service->child() ? service->child()->pid() : pid_t{0}; });
    }
};

TEST_F(SupervisedFakeEngine, AKilledEngineIsRestartedAndQuitRestoresAndStopsIt) {
    run([](AppStore& s) { return s.launch(); });
    ASSERT_TRUE(on([&] { return app->live().running(); })) << engineLogText();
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
    })) << engineLogText();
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
        return engineLogText().find("engine exited with status 77") != std::string::npos;
    }));
    EXPECT_EQ(on([&] { return app->trust().refusals; }), 1);
    EXPECT_EQ(on([&] { return app->readiness(); }), Readiness::accessibilityRefused);
}

}  // namespace
}  // namespace korvix_app::store
