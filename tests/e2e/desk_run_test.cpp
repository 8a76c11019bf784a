// Desks and profiles with the real engine on the korvix-sim desktop: three
// applications on two displays captured into a profile's desk, quit, and
// brought back by running the desk (opened in the background, matched and
// laid out in one arrange-desk request); and a profile bound to a display set
// applied when that set is connected.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/core/desks/workspace_desk_system.h"
#include "app/core/ports/app_ports.h"
#include "app/core/store/app_store.h"
#include "app/core/testing/run_to_completion.h"
#include "base/json/writer.h"
#include "sim/wire/desktop_ports.h"
#include "tests/e2e/desk_world.h"
#include "tests/e2e/engine_on_desktop.h"

namespace korvix::e2e {
namespace {

namespace fs = std::filesystem;
namespace store = korvix_app::store;
namespace settings = korvix_app::settings;
using korvix_engine::formats::testing::ScratchFolder;

// The change notices the store shows; read on the store's thread.
struct RecordedNotices final : store::ChangeNoticePresenting {
    std::vector<korvix_app::notices::ChangeHUDEvent> shown;
    void show(const korvix_app::notices::ChangeHUDEvent& event, const korvix_app::engine_link::EngineState*, bool,
              korvix_app::runtime::WallTime) override {
        shown.push_back(event);
    }
    void hide() override {}
};

// The store on the desktop's ports, with the engine it starts there.
struct DeskOnDesktop {
    ScratchFolder worlds;
    EngineOnDesktop linked;
    DesktopDaemon& desktop = linked.desktop;
    std::unique_ptr<korvix_app::ports::AppPorts> ports;
    std::shared_ptr<RecordedNotices> notices = std::make_shared<RecordedNotices>();
    std::shared_ptr<store::AppStore> app;

    template <class F>
    auto on(F f) {
        return korvix_app::testing::runOn(linked.executor, std::move(f));
    }
    template <class F>
    auto run(F operation) {
        return korvix_app::testing::runToCompletion(linked.executor, operation(*app));
    }

    std::vector<std::uint32_t> onlineDisplays() {
        if (!ports) return {};
        auto online = ports->screens().onlineDisplayList();
        return online.status == 0 ? online.displays : std::vector<std::uint32_t>{};
    }

    // `world`: "default", else the desk tests' own world.
    explicit DeskOnDesktop(const std::string& world = "")
        : linked(world.empty() ? desk_world_file(worlds) : world, [this] { return onlineDisplays(); }) {
        if (!desktop.ready()) return;
        install_desk_apps(desktop);
        auto opened = korvix::sim::open_app_desktop_ports();
        if (!opened) return;
        ports = std::move(*opened);

        fs::create_directories(linked.data);
        settings::PersistedSettings document;
        document.onboarded = true;
        std::ofstream(linked.data / "settings.json") << korvix::json::to_compact(document.encode());

        store::AppEnvironment environment;
        environment.executor = &linked.executor;
        environment.clock = &linked.clock;
        environment.engine = linked.service;
        environment.isTrusted = [] { return true; };
        environment.connectedDisplays = [this] { return onlineDisplays(); };
        auto& screens = ports->screens();
        environment.screens = [&screens] {
            std::vector<store::ScreenSize> sizes;
            for (const auto& screen : screens.screens()) sizes.push_back({screen.frame.width, screen.frame.height});
            return sizes;
        };
        environment.engineLog = linked.logFile;
        environment.controllers.changeHUD = [this] { return notices; };
        environment.desk = korvix_app::desks::workspaceDeskSystem(ports->workspace(), ports->system(), {});
        app = on([&] { return store::AppStore::make(linked.data, environment); });
    }
    ~DeskOnDesktop() {
        if (!app) return;
        run([](store::AppStore& s) { return s.shutdown(); });
        on([this] {
            app.reset();
            return true;
        });
    }

    // Managed windows of the engine's state, by application.
    std::vector<std::string> managedApps() {
        return on([this] {
            std::vector<std::string> apps;
            if (const auto& state = app->live().state())
                for (const auto& window : state->windows) apps.push_back(window.bundleId);
            return apps;
        });
    }
    // The display of the column that holds the application's window, 0 when none does.
    std::int64_t displayOf(const std::string& bundle) {
        return on([&] {
            const auto& state = app->live().state();
            if (!state || !state->groups) return std::int64_t{0};
            for (const auto& window : state->windows) {
                if (window.bundleId != bundle) continue;
                for (const auto& group : *state->groups)
                    for (std::int64_t id : group.windowIds)
                        if (id == window.id) return group.displayId;
            }
            return std::int64_t{0};
        });
    }
    // Every application's window on the display the world opened it on.
    bool inTheirPlaces() {
        return std::ranges::all_of(kDeskApps, [&](const DeskApp& app) { return displayOf(app.bundle) == app.display; });
    }
    bool running(const std::string& bundle) {
        for (const auto& application : ports->workspace().runningApplicationsWithBundleIdentifier(bundle))
            if (!application.terminated) return true;
        return false;
    }
    std::string log() const { return linked.log(); }

    // Captures the desk as it stands into a new profile of that name.
    void captureInto(const std::string& name) {
        on([&] {
            auto profile = settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), name,
                                                         app->settings().configuration.portable());
            app->updateSettings([&](settings::PersistedSettings& s) { s.profiles.push_back(profile); });
            app->beginDeskCapture(profile.id);
            app->confirmDeskCapture(true);
            return true;
        });
    }
    // The change notice of a desk arranged has shown and the run has ended.
    bool deskArranged() {
        return on([&] {
            for (const auto& event : notices->shown)
                if (std::holds_alternative<korvix_app::notices::ChangeHUDEvent::Desk>(event.kind))
                    return !app->deskProgress().has_value();
            return false;
        });
    }
};

TEST(DeskOnTheDesktop, ACapturedDeskOfThreeApplicationsOnTwoDisplaysComesBackInItsSlots) {
    // Without the engine laying desks out there is nothing to run a desk with.
    if (std::string answer; !engine_knows_action("arrange-desk", answer)) GTEST_SKIP() << answer;
    DeskOnDesktop d;
    ASSERT_TRUE(d.desktop.ready()) << d.desktop.daemon_errors();
    ASSERT_TRUE(d.app) << "the application's ports did not open";

    d.run([](store::AppStore& s) { return s.launch(); });
    ASSERT_TRUE(eventually([&] { return d.inTheirPlaces(); })) << d.log();

    // Captured into a profile, with its applications to open.
    const auto profileID = d.on([&] {
        auto profile = settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Work",
                                                     d.app->settings().configuration.portable());
        d.app->updateSettings([&](settings::PersistedSettings& s) { s.profiles.push_back(profile); });
        d.app->beginDeskCapture(profile.id);
        d.app->confirmDeskCapture(true);
        return profile.id;
    });
    const auto desk = d.on([&] {
        for (const auto& p : d.app->settings().profiles)
            if (p.id == profileID) return p.desk;
        return std::optional<korvix_app::desks::WorkDesk>();
    });
    ASSERT_TRUE(desk);
    ASSERT_EQ(desk->displays.size(), 2u);
    EXPECT_EQ(desk->slotCount(), 3);

    // The applications quit; the engine lets their windows go.
    for (const DeskApp& desk_app : kDeskApps)
        for (const auto& application : d.ports->workspace().runningApplicationsWithBundleIdentifier(desk_app.bundle))
            d.ports->workspace().terminate(application.pid);
    ASSERT_TRUE(eventually([&] { return d.managedApps().empty(); })) << d.log();

    // Applied from the Profiles pane: opening the applications is asked once, then the desk runs.
    d.on([&] {
        for (const auto& p : d.app->settings().profiles)
            if (p.id == profileID) d.app->applyProfile(p, true);
        return true;
    });
    ASSERT_TRUE(eventually([&] { return d.on([&] { return d.app->deskConfirmation().has_value(); }); }));
    d.on([&] {
        d.app->confirmDeskApply();
        return true;
    });
    EXPECT_TRUE(eventually([&] { return d.inTheirPlaces(); })) << d.log();
    for (const DeskApp& desk_app : kDeskApps) EXPECT_TRUE(d.running(desk_app.bundle)) << desk_app.name;
    // Every slot found its window and one arrangement placed them.
    EXPECT_TRUE(eventually([&] {
        return d.on([&] {
            for (const auto& event : d.notices->shown)
                if (event.kind == korvix_app::notices::ChangeHUDEvent::Kind{korvix_app::notices::ChangeHUDEvent::Desk{3, 3, {}}})
                    return !d.app->deskProgress().has_value();
            return false;
        });
    })) << d.log();
}

TEST(DeskOnTheDesktop, ADeskRestoredByNameKeepsTheFocusedWindowInView) {
    if (std::string answer; !engine_knows_action("arrange-desk", answer)) GTEST_SKIP() << answer;
    DeskOnDesktop d("default");
    ASSERT_TRUE(d.desktop.ready()) << d.desktop.daemon_errors();
    ASSERT_TRUE(d.app) << "the application's ports did not open";
    d.run([](store::AppStore& s) { return s.launch(); });
    ASSERT_TRUE(eventually([&] { return d.managedApps().size() == 7; })) << d.log();

    // Terminal focused in one of the last columns, scrolled into view there.
    const std::uint64_t terminal = d.desktop.id_of("zsh — 80×24");
    ASSERT_NE(terminal, 0u);
    d.desktop.engine_request("focus-window", R"({"id":)" + std::to_string(terminal) + "}");
    ASSERT_TRUE(eventually([&] { return d.desktop.front_focused_window() == terminal; })) << d.log();
    d.captureInto("Wide");

    // A link restores the desk by name once the user chose Set Up: one arrangement of every column.
    d.on([&] {
        (void)d.app->requestDeskFromLink(settings::ProfileSelector::make(std::nullopt, "Wide"));
        if (const auto& asked = d.app->linkConfirmation()) d.app->confirmLink(asked->id);
        return true;
    });
    ASSERT_TRUE(eventually([&] { return d.deskArranged(); })) << d.log();
    const korvix::json::Value windows = d.desktop.windows_at_rest();
    ASSERT_TRUE(windows.is_array()) << d.log();
    EXPECT_EQ(d.desktop.front_focused_window(), terminal);
    // Inside the display below its menu bar.
    const Box shown = Box::of(window_titled(windows, "zsh — 80×24").find("frame"));
    EXPECT_GE(shown.x, 0);
    EXPECT_LE(shown.right(), 1728);
    EXPECT_GE(shown.y, 37);
    EXPECT_LE(shown.bottom(), 1117);
}

TEST(DeskOnTheDesktop, AProfileBoundToADisplaySetIsAppliedWhenThatSetIsConnected) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DeskOnDesktop d;
    ASSERT_TRUE(d.desktop.ready()) << d.desktop.daemon_errors();
    ASSERT_TRUE(d.app) << "the application's ports did not open";
    d.run([](store::AppStore& s) { return s.launch(); });
    ASSERT_TRUE(d.on([&] { return d.app->live().running(); })) << d.log();

    // "Docked" is bound to the built-in display alone.
    d.on([&] {
        auto configuration = d.app->settings().configuration.portable();
        configuration.gap = 20;
        auto profile = settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Docked", configuration);
        profile.arrangement = "1:1728x1117";
        d.app->updateSettings([&](settings::PersistedSettings& s) { s.profiles.push_back(profile); });
        return true;
    });
    ASSERT_EQ(d.desktop.drive({"remove-display", "2"}).status, 0);
    // The application hears of it as the system tells it.
    d.on([&] {
        d.app->screensChanged();
        return true;
    });
    EXPECT_TRUE(eventually([&] {
        return d.on([&] {
            const auto& state = d.app->live().state();
            return state && state->config && state->config->gap == 20 &&
                   d.app->notice() == std::optional<std::string>("Displays changed. Applied the Docked profile.");
        });
    })) << d.log();
}

}  // namespace
}  // namespace korvix::e2e
