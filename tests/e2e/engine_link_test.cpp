// The application's engine link against the real korvix-engine on the
// korvix-sim desktop: the engine service starts the engine, asks for its state,
// sends a command that moves a window and a configuration the engine adopts,
// starts it again after it was killed, and at quit every window is back.

#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/testing/run_to_completion.h"
#include "tests/e2e/engine_on_desktop.h"

namespace korvix::e2e {
namespace {

namespace link = korvix_app::engine_link;
namespace runtime = korvix_app::runtime;

// The engine service on a real executor, its engine on a desktop of its own.
struct LinkedDesktop {
    EngineOnDesktop linked;
    runtime::WorkerExecutor& executor = linked.executor;
    DesktopDaemon& desktop = linked.desktop;
    std::shared_ptr<link::EngineService>& service = linked.service;
    std::mutex exitsMutex;
    std::vector<std::int32_t> exits;
    int gap = 12;

    LinkedDesktop() {
        service->setExitHandler([this](std::int32_t status) {
            std::lock_guard lock(exitsMutex);
            exits.push_back(status);
        });
    }
    ~LinkedDesktop() { run(service->shutdown()); }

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
    std::string log() const { return linked.log(); }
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
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    LinkedDesktop linked;
    ASSERT_TRUE(linked.desktop.ready()) << linked.desktop.daemon_errors();
    const auto before = linked.desktop.frames();
    ASSERT_GE(before.size(), 2u);

    const link::StateResult started = linked.run(linked.service->start(linked.configuration()));
    ASSERT_TRUE(started.ok()) << started.error().errorDescription() << "\n" << linked.log();
    ASSERT_TRUE(started->has_value());
    EXPECT_TRUE((*started)->running);

    // The first status can come before the engine has tiled the windows.
    std::vector<std::int64_t> order;
    ASSERT_TRUE(eventually([&] {
        const link::StateResult status = linked.run(linked.service->request("status", {}, 2));
        return status.ok() && status->has_value() && (order = columnOrder(**status)).size() >= 2u;
    })) << linked.log();

    // The last column moves to the front.
    korvix::json::Object moveArgs;
    moveArgs.set("id", korvix::json::Value(order.back()));
    moveArgs.set("position", korvix::json::Value(1));
    const link::StateResult moved = linked.run(linked.service->request("move-to", moveArgs, 2));
    ASSERT_TRUE(moved.ok()) << moved.error().errorDescription();
    EXPECT_TRUE(eventually([&] {
        const auto now = linked.run(linked.service->request("status", {}, 2));
        if (!now.ok() || !now->has_value()) return false;
        const std::vector<std::int64_t> columns = columnOrder(**now);
        return !columns.empty() && columns.front() == order.back();
    }));

    // A configuration change the engine adopts and reports back.
    linked.gap = 20;
    auto configureArgs = linked.configuration()({1});
    const link::StateResult configured = linked.run(linked.service->request("configure", configureArgs, 2));
    ASSERT_TRUE(configured.ok()) << configured.error().errorDescription();
    EXPECT_TRUE(eventually([&] {
        const auto now = linked.run(linked.service->request("status", {}, 2));
        return now.ok() && now->has_value() && (*now)->config && (*now)->config->gap == 20;
    }));

    // The engine is killed: the service hears of it, and a new start brings
    // the engine back with the windows in its strip.
    const pid_t first = linked.service->child()->pid();
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(eventually([&] { return linked.exitStatuses() == std::vector<std::int32_t>{SIGKILL}; }));
    const link::StateResult restarted = linked.run(linked.service->start(linked.configuration()));
    ASSERT_TRUE(restarted.ok()) << restarted.error().errorDescription();
    EXPECT_NE(linked.service->child()->pid(), first);
    EXPECT_TRUE(eventually([&] {
        const auto now = linked.run(linked.service->request("status", {}, 2));
        return now.ok() && now->has_value() && columnOrder(**now).size() == order.size();
    }));

    // Quitting puts every window back where it was before the engine came.
    linked.run(linked.service->shutdown());
    EXPECT_TRUE(eventually([&] { return linked.desktop.frames() == before; }));
    EXPECT_EQ(linked.exitStatuses(), std::vector<std::int32_t>{SIGKILL}) << "a stop asked for is no exit";
}

}  // namespace
}  // namespace korvix::e2e
