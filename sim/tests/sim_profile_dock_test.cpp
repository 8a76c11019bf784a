// The application's Dock code on the simulated desktop: the system Dock
// store over the simulated "com.apple.dock" domain, killall and the
// workspace, driven by the Dock manager. A profile's Dock changes the Dock's
// tiles with one restart, undo puts the user's preferences back exactly, and
// the vertical-mode edge moves the Dock left and back.

#include <gtest/gtest.h>

#include <string>

#include "app/core/dock/dock_manager.h"
#include "app/core/dock/port_dock_machine.h"
#include "base/json/reader.h"
#include "base/json/writer.h"
#include "base/testing/scratch_folder.h"
#include "sim/app/in_process_app_ports.h"
#include "sim/tests/sim_fixture.h"

namespace korvix::sim::testing {
namespace {

namespace dock = korvix_app::dock;
namespace json = korvix::json;

class SimulatedDock : public SimTest {
protected:
    SimulatedDock()
        : app(connect_app_in_process(desktop)),
          manager(std::make_shared<dock::SystemDockStore>(app->preferenceDomains(),
                                                          dock::portDockMachine(app->tools(), app->workspace())),
                  scratch.path() / "Korvix" / "dock-original.json", [] { return std::chrono::system_clock::now(); }) {}

    std::string dockPreference(std::string_view key) {
        auto value = desktop->preference("com.apple.dock", key);
        return value ? json::to_compact(*value) : "absent";
    }

    korvix::testing::ScratchFolder scratch;
    std::unique_ptr<InProcessAppPorts> app;
    dock::DockManager manager;
};

TEST_F(SimulatedDock, AProfilesDockChangesTheTilesAndUndoPutsThemBackExactly) {
    desktop->set_preference("com.apple.dock", "persistent-apps",
                            *json::parse_value(R"([{"tile-data":{"bundle-identifier":"com.apple.mail","file-label":"Mail"},)"
                                               R"("tile-type":"file-tile"},{"tile-type":"spacer-tile","tile-data":{}}])"));
    desktop->set_preference("com.apple.dock", "persistent-others", *json::parse_value(R"([{"tile-type":"directory-tile"}])"));
    desktop->set_preference("com.apple.dock", "tilesize", json::Value(48.0));
    desktop->install_app({"com.example.Code", "Code", "/Applications/Code.app"});
    const std::string originalApps = dockPreference("persistent-apps");
    const std::string originalOthers = dockPreference("persistent-others");
    const std::string originalAutohide = dockPreference("autohide");
    const auto dockBefore = desktop->dock_pid();

    const dock::ProfileDock work{{"com.example.Code", "com.apple.mail", "com.example.Gone"}, 64, true, true};
    EXPECT_EQ(manager.apply(work, false).error(), dock::DockError::needsConfirmation);
    EXPECT_EQ(dockPreference("persistent-apps"), originalApps);

    auto applied = manager.applyUndoably(work, true);
    ASSERT_TRUE(applied);
    EXPECT_EQ(applied->first.missing, std::vector<std::string>{"com.example.Gone"});
    EXPECT_NE(desktop->dock_pid(), dockBefore);  // the Dock restarted and read its preferences
    const auto apps = desktop->preference("com.apple.dock", "persistent-apps");
    ASSERT_TRUE(apps && apps->is_array());
    ASSERT_EQ(apps->as_array().size(), 2u);
    EXPECT_EQ(json::to_compact(*apps->as_array()[0].as_object().find("tile-data")),
              R"({"bundle-identifier":"com.example.Code","file-data":{"_CFURLString":"file:///Applications/Code.app/",)"
              R"("_CFURLStringType":15},"file-label":"Code","file-type":41})");
    EXPECT_EQ(dockPreference("tilesize"), "64.0");
    EXPECT_EQ(dockPreference("autohide"), "true");
    EXPECT_EQ(dockPreference("persistent-others"), originalOthers);

    ASSERT_TRUE(manager.restore(*applied->second));
    EXPECT_EQ(dockPreference("persistent-apps"), originalApps);
    EXPECT_EQ(dockPreference("tilesize"), "48.0");
    EXPECT_EQ(dockPreference("autohide"), originalAutohide);

    // A Dock that hangs on its restart leaves the preferences as they were.
    desktop->set_tool_behaviour("killall", ToolBehaviour{std::nullopt, std::nullopt, true});
    EXPECT_EQ(manager.apply(work, false).error(), dock::DockError::cannotRestart);
    EXPECT_EQ(dockPreference("persistent-apps"), originalApps);
}

TEST_F(SimulatedDock, TheVerticalEdgeMovesTheDockLeftAndBack) {
    desktop->set_dock(DockEdge::Bottom, 64);  // the user shows the Dock at the bottom
    ASSERT_TRUE(manager.setVerticalLayout(true));
    EXPECT_EQ(desktop->snapshot().dock_edge, DockEdge::Left);
    EXPECT_TRUE(manager.hasOrientationLease());
    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_EQ(desktop->snapshot().dock_edge, DockEdge::Bottom);
    EXPECT_EQ(desktop->snapshot().dock_size, 64);
    EXPECT_EQ(dockPreference("orientation"), "absent");
    EXPECT_FALSE(manager.hasOrientationLease());
}

// The world's Dock is hidden, and its preferences say so: the Dock restarted
// for the vertical edge stays hidden, the windows keep the whole display, and
// the way back leaves every preference as it was.
TEST_F(SimulatedDock, AHiddenDockStaysHiddenThroughAVerticalRoundTrip) {
    const auto preferences = [&] {
        const AppWorld world = desktop->app_world();
        const auto domain = world.domains.find("com.apple.dock");
        if (domain == world.domains.end()) return std::string("none");
        json::Object values;
        for (const auto& [key, value] : domain->second) values.set(key, value);
        return json::to_compact(json::Value(std::move(values)));
    };
    const std::string before = preferences();
    EXPECT_EQ(dockPreference("autohide"), "true");
    const auto visible = [&] { return ports->displays().screens().front().visible_frame; };
    const macos::Rect whole = visible();
    const auto dock = desktop->dock_pid();

    ASSERT_TRUE(manager.setVerticalLayout(true));
    EXPECT_NE(desktop->dock_pid(), dock) << "it restarted";
    EXPECT_EQ(dockPreference("orientation"), "\"left\"");
    EXPECT_EQ(desktop->snapshot().dock_edge, DockEdge::Hidden);
    EXPECT_EQ(visible(), whole);

    ASSERT_TRUE(manager.setVerticalLayout(false));
    EXPECT_EQ(desktop->snapshot().dock_edge, DockEdge::Hidden);
    EXPECT_EQ(visible(), whole);
    EXPECT_EQ(preferences(), before);
}

}  // namespace
}  // namespace korvix::sim::testing
