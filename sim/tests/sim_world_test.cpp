// The built-in worlds and the world file reader.

#include <gmock/gmock.h>

#include <string>

#include "base/json/writer.h"
#include "sim/sim_desktop.h"
#include "sim/world.h"

namespace korvix::sim {
namespace {

// Checks the built-in worlds and the JSON reader that turns text into a world. Three of the tests
// build a SimDesktop from a world and look at its snapshot or its preferences, so they cover what
// the desktop makes of a world as well as the world itself. The other two look straight at what
// parse_world returns, its fields or its error message. Each test builds its own worlds and
// desktops, so they can run in any order.
TEST(World, TheEmptyWorldIsOneLaptopScreenAndTheDock) {
    SimDesktop desktop(empty_world());
    WorldSnapshot w = desktop.snapshot();
    // An ASSERT rather than an EXPECT: the lines below index displays[0], which must not be
    // reached with an empty list. The process count is guarded in the same way.
    ASSERT_EQ(w.displays.size(), 1u);
    EXPECT_EQ(w.displays[0].bounds, (macos::Rect{{0, 0}, {1728, 1117}}));
    EXPECT_EQ(w.displays[0].menu_bar_height, 37);
    EXPECT_TRUE(w.displays[0].built_in);
    EXPECT_EQ(w.dock_edge, DockEdge::Hidden);
    EXPECT_TRUE(w.trusted);
    EXPECT_TRUE(w.separate_spaces);
    ASSERT_EQ(w.processes.size(), 1u);
    EXPECT_EQ(w.processes[0].bundle_id, "com.apple.dock");
    EXPECT_TRUE(w.windows.empty());
}

// The Dock's preferences say what the world's Dock shows, so a Dock that
// restarts (as Korvix has it do) comes back the same.
TEST(World, TheDocksPreferencesSayWhatTheDockShows) {
    struct Case {
        const char* dock;
        const char* autohide;
        const char* orientation;
        const char* tilesize;
    };
    // Values are compared as compact JSON, so a string keeps its quotes and a size its decimal
    // point. The tile size is 16 less than the Dock's size: 80 gives 64.0 and 50 gives 34.0.
    const Case cases[] = {
        {"", "true", "absent", "absent"},  // the built-in worlds' hidden Dock
        {R"("dock": {"edge": "hidden"},)", "true", "absent", "absent"},
        {R"("dock": {"edge": "bottom"},)", "false", "absent", "48.0"},
        {R"("dock": {"edge": "left", "size": 80},)", "false", "\"left\"", "64.0"},
        {R"("dock": {"edge": "right", "size": 50},)", "false", "\"right\"", "34.0"},
    };
    for (const Case& c : cases) {
        // A dock text that is given ends in its own comma, so that it can stand in front of
        // "trusted" and the whole stays valid JSON.
        auto world = parse_world(std::string("{") + c.dock + R"("trusted": true})");
        ASSERT_TRUE(world) << world.error().message;
        SimDesktop desktop(*world);
        // A preference that is not set becomes the word "absent", which lets one string comparison
        // cover both set and unset keys.
        auto preference = [&](const char* key) {
            auto value = desktop.preference("com.apple.dock", key);
            return value ? korvix::json::to_compact(*value) : std::string("absent");
        };
        EXPECT_EQ(preference("autohide"), c.autohide) << c.dock;
        EXPECT_EQ(preference("orientation"), c.orientation) << c.dock;
        EXPECT_EQ(preference("tilesize"), c.tilesize) << c.dock;
    }
    // The user changes the main display's Dock in System Settings: the preferences follow.
    SimDesktop desktop(default_world());
    // One desktop takes both changes in turn, so the second check also shows that autohide goes
    // back to true after having been false.
    desktop.set_dock(DockEdge::Left, 70);
    EXPECT_EQ(desktop.preference("com.apple.dock", "autohide"), korvix::json::Value(false));
    EXPECT_EQ(desktop.preference("com.apple.dock", "orientation"), korvix::json::Value("left"));
    desktop.set_dock(DockEdge::Hidden, 0);
    EXPECT_EQ(desktop.preference("com.apple.dock", "autohide"), korvix::json::Value(true));
}

TEST(World, TheDefaultWorldHasAppsWithWindowsAndAFrontApp) {
    SimDesktop desktop(default_world());
    WorldSnapshot w = desktop.snapshot();
    EXPECT_EQ(w.processes.size(), 5u);
    EXPECT_EQ(w.windows.size(), 7u);
    // The next line dereferences the process found for this pid, so the test has to stop here if
    // no application is in front.
    ASSERT_NE(w.front_pid, 0);
    EXPECT_EQ(desktop.process(w.front_pid)->name, "Safari");
    EXPECT_EQ(w.windows.front().pid, w.front_pid);
}

TEST(World, AFileDescribesDisplaysAppsAndSwitches) {
    auto world = parse_world(R"({
        "displays": [{"width": 1440, "height": 900, "menuBarHeight": 24, "builtIn": true},
                     {"x": 1440, "width": 1920, "height": 1080, "spaces": 3}],
        "dock": {"edge": "bottom", "size": 64},
        "trusted": false, "separateSpaces": false, "dark": true,
        "apps": [{"bundleId": "com.example.a", "name": "A", "policy": "accessory", "color": "#102030",
                  "windows": [{"title": "one", "frame": [10, 40, 300, 200], "minSize": [100, 80]}]}]
    })");
    ASSERT_TRUE(world) << world.error().message;
    EXPECT_EQ(world->displays.size(), 2u);
    EXPECT_EQ(world->displays[1].spaces, 3);
    EXPECT_TRUE(world->displays[0].built_in);
    EXPECT_FALSE(world->displays[1].built_in) << "a display is external unless it says otherwise";
    EXPECT_EQ(world->dock_edge, DockEdge::Bottom);
    EXPECT_FALSE(world->trusted);
    EXPECT_TRUE(world->dark);
    ASSERT_EQ(world->apps.size(), 1u);
    EXPECT_EQ(world->apps[0].activation_policy, macos::activation_policy::accessory);
    EXPECT_EQ(world->apps[0].color, 0x102030u);
    // A frame is listed as x, y, width, height: [10, 40, 300, 200] has its origin at 10, 40 and is
    // 300 wide and 200 high.
    EXPECT_EQ(world->apps[0].windows[0].frame, (macos::Rect{{10, 40}, {300, 200}}));
}

TEST(World, MistakesInAFileAreNamed) {
    struct Case {
        const char* json;
        const char* message;
    };
    // Messages carry the path to the mistake, list positions included, as in
    // "apps[0].windows[0].frame". 1e300 has no fraction but is far beyond any integer type, and is
    // expected to be refused in the same words as 2.5.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {R"({"display": []})", "unknown key \"display\" in the world"},
        {R"({"displays": []})", "displays must be a non-empty list"},
        {R"({"displays": [{"x": 5}]})", "the first display must be at x 0, y 0"},
        {R"({"displays": [{"width": 50}]})", "displays[0] must be at least 100 points"},
        {R"({"displays": [{"spaces": 2.5}]})", "displays[0].spaces must be a whole number"},
        {R"({"displays": [{"builtIn": true}, {"x": 1728, "builtIn": true}]})", "at most one display is built in"},
        {R"({"osMajorVersion": 1e300})", "the world.osMajorVersion must be a whole number"},
        {R"({"trusted": "yes"})", "trusted must be true or false"},
        {R"({"dock": {"edge": "top"}})", "dock.edge must be"},
        {R"({"dock": {"edge": "bottom", "size": 0}})", "dock.size must be 1 to 300 for a shown Dock"},
        {R"({"apps": [{"bundleId": "x"}]})", "apps[0].name is required"},
        {R"({"apps": [{"name": "A", "color": "red"}]})", "apps[0].color must look like"},
        {R"({"apps": [{"name": "A", "windows": [{"frame": [1, 2]}]}]})",
         "apps[0].windows[0].frame must be a list of 4 numbers"},
    };
    for (const Case& c : cases) {
        auto world = parse_world(c.json);
        ASSERT_FALSE(world) << c.json;
        // Only a part of the message has to match, so a case can stop short, as "dock.edge must
        // be" does before the choices.
        EXPECT_THAT(world.error().message, ::testing::HasSubstr(c.message)) << c.json;
    }
    EXPECT_FALSE(load_world("/no/such/world.json"));
}

}  // namespace
}  // namespace korvix::sim
