// The application's store supervising the real korvix-engine on the
// korvix-sim desktop: it starts the engine at launch and keeps its state, sends
// a command that moves a window, has a configuration edit adopted by the
// engine, brings the engine back after it was killed, and at quit every window
// is back where it was.

#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/core/store/app_store.h"
#include "app/core/testing/run_to_completion.h"
#include "base/json/writer.h"
#include "tests/e2e/engine_on_desktop.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;
namespace link = korvix_app::engine_link;
namespace runtime = korvix_app::runtime;
namespace store = korvix_app::store;

// The store on a worker thread standing for the main thread, its engine on a
// desktop of its own. The test reads and drives the store only on that thread.
struct SupervisedDesktop {
    EngineOnDesktop linked;
    runtime::WorkerExecutor& main = linked.executor;
    DesktopDaemon& desktop = linked.desktop;
    std::shared_ptr<link::EngineService>& service = linked.service;
    std::shared_ptr<store::AppStore> app;

    // A function run on the store's thread; its value.
    template <class F>
    auto on(F f) {
        return korvix_app::testing::runOn(main, std::move(f));
    }
    template <class F>
    auto run(F operation) {
        return korvix_app::testing::runToCompletion(main, operation(*app));
    }

    SupervisedDesktop() {
        fs::create_directories(linked.data);
        korvix_app::settings::PersistedSettings settings;
        settings.onboarded = true;
        std::ofstream(linked.data / "settings.json") << korvix::json::to_compact(settings.encode());

        store::AppEnvironment environment;
        environment.executor = &main;
        environment.clock = &linked.clock;
        environment.engine = service;
        environment.isTrusted = [] { return true; };
        environment.connectedDisplays = [] { return std::vector<std::uint32_t>{1}; };
        environment.engineLog = linked.logFile;
        app = on([&] { return store::AppStore::make(linked.data, environment); });
    }
    ~SupervisedDesktop() {
        run([](store::AppStore& s) { return s.shutdown(); });
        on([this] {
            app.reset();
            return true;
        });
    }

    std::vector<std::int64_t> columnOrder() {
        return on([this] {
            std::vector<std::int64_t> order;
            const auto& state = app->live().state();
            if (state && state->groups)
                for (const auto& group : *state->groups) order.push_back(group.windowIds.front());
            return order;
        });
    }
    std::string log() const { return linked.log(); }
};

TEST(StoreOnTheDesktop, LaunchCommandConfigureCrashRestartAndQuit) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    SupervisedDesktop supervised;
    ASSERT_TRUE(supervised.desktop.ready()) << supervised.desktop.daemon_errors();
    const auto before = supervised.desktop.frames();
    ASSERT_GE(before.size(), 2u);

    supervised.run([](store::AppStore& s) { return s.launch(); });
    ASSERT_TRUE(supervised.on([&] { return supervised.app->live().running(); })) << supervised.log();
    // The first status can come before the engine has tiled the windows.
    std::vector<std::int64_t> order;
    ASSERT_TRUE(eventually([&] { return (order = supervised.columnOrder()).size() >= 2u; })) << supervised.log();

    // The last column moves to the front; the monitor brings the new order.
    korvix::json::Object args;
    args.set("id", korvix::json::Value(order.back()));
    args.set("position", korvix::json::Value(1));
    EXPECT_TRUE(supervised.run([&](store::AppStore& s) { return s.command("move-to", args); }));
    EXPECT_TRUE(eventually([&] {
        const auto now = supervised.columnOrder();
        return !now.empty() && now.front() == order.back();
    }));

    // An edit is checked by the engine program, sent, and adopted by the engine.
    supervised.on([&] {
        auto configuration = supervised.app->settings().configuration;
        configuration.gap = 20;
        supervised.app->updateConfiguration(configuration);
        return true;
    });
    EXPECT_TRUE(eventually([&] {
        return supervised.on([&] {
            const auto& state = supervised.app->live().state();
            return state && state->config && state->config->gap == 20 &&
                   supervised.app->lastValidConfiguration().gap == 20;
        });
    })) << supervised.log();

    // The engine is killed: the store restarts it and the windows are managed again.
    const pid_t first = supervised.on([&] { return supervised.service->child()->pid(); });
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    EXPECT_TRUE(eventually([&] {
        return supervised.on([&] {
            return supervised.app->sessions().current() == 2 && supervised.app->live().running() &&
                   supervised.service->child() && supervised.service->child()->pid() != first;
        });
    })) << supervised.log();
    EXPECT_TRUE(eventually([&] { return supervised.columnOrder().size() == order.size(); }));

    // Quitting puts every window back where it was before the engine came.
    supervised.run([](store::AppStore& s) { return s.shutdown(); });
    EXPECT_TRUE(eventually([&] { return supervised.desktop.frames() == before; }));
}

}  // namespace
}  // namespace korvix::e2e
