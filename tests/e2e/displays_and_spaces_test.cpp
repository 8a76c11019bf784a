// The real engine on the korvix-sim daemon while the desktop changes under it:
// a display unplugged and plugged back, Spaces switched, a window moved to
// another Space in Mission Control, and a window in native full screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/json/value.h"

#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

using korvix_engine::formats::testing::put_file;
using korvix_engine::formats::testing::ScratchFolder;
namespace json = korvix::json;

// The desktop of one world file, with the engine started on it and its windows tiled.
struct EngineOnDaemon {
    ScratchFolder worlds;
    std::unique_ptr<DesktopDaemon> desktop;
    std::unique_ptr<Child> engine;

    explicit EngineOnDaemon(const std::string& world) {
        put_file(worlds / "world.json", world);
        desktop = std::make_unique<DesktopDaemon>((worlds / "world.json").string());
        if (!desktop->ready()) return;
        engine = desktop->engine();
        started = desktop->engine_listening();
    }
    ~EngineOnDaemon() {
        if (engine) ::kill(engine->pid(), SIGTERM), engine->wait(30s);
    }
    bool started = false;

    std::uint64_t space_of(const std::string& title) {
        const json::Value w = desktop->window(title);
        const json::Value* space = w.find("space");
        return space ? space->as_unsigned() : 0;
    }
    std::optional<Box> display_frame(std::uint64_t id) {
        const json::Value displays = desktop->view("displays");
        if (!displays.is_array()) return std::nullopt;
        for (const json::Value& d : displays.as_array()) {
            const json::Value* connected = d.find("connected");
            if (*d.find("id") == json::Value(id) && (!connected || connected->as_bool())) return Box::of(d.find("frame"));
        }
        return std::nullopt;
    }
    // The Space ids of the first display.
    std::vector<std::uint64_t> spaces_of_first_display() {
        std::vector<std::uint64_t> spaces;
        const json::Value displays = desktop->view("displays");
        if (!displays.is_array() || displays.as_array().empty()) return spaces;
        for (const json::Value& space : displays.as_array()[0].find("spaces")->as_array())
            spaces.push_back(space.as_unsigned());
        return spaces;
    }
    // Whether each of these windows shows on the display, in one listing.
    bool all_on(const std::vector<std::string>& titles, std::uint64_t display) {
        const auto bounds = display_frame(display);
        if (!bounds) return false;
        const auto frames = desktop->frames_by_title();
        return std::all_of(titles.begin(), titles.end(), [&](const std::string& t) {
            const auto it = frames.find(t);
            return it != frames.end() && it->second.overlaps(*bounds);
        });
    }
};

// Two displays side by side, each with two windows of its own application.
constexpr const char* kLeftAndRightDisplays = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37},
               {"x": 1728, "y": 0, "width": 1920, "height": 1080, "menuBarHeight": 24}],
  "apps": [
    {"bundleId": "com.example.left", "name": "Left", "windows": [
      {"title": "Left 1", "frame": [100, 100, 500, 400]}, {"title": "Left 2", "frame": [200, 120, 500, 400]}]},
    {"bundleId": "com.example.right", "name": "Right", "windows": [
      {"title": "Right 1", "frame": [1900, 100, 500, 400]}, {"title": "Right 2", "frame": [2000, 120, 500, 400]}]}
  ]})";

TEST(DisplaysAndSpaces, UnpluggingKeepsEveryWindowOnTheDisplayThatStaysAndPluggingBackReturnsTheStrip) {
    EngineOnDaemon e(kLeftAndRightDisplays);
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::vector<std::string> left{"Left 1", "Left 2"}, right{"Right 1", "Right 2"};
    ASSERT_TRUE(eventually([&] { return e.all_on(right, 2) && e.all_on(left, 1); }));

    ASSERT_EQ(e.desktop->drive({"remove-display", "2"}).status, 0);
    // The read 350 ms after the change and the confirming read a second later.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(eventually([&] { return e.all_on(right, 1) && e.all_on(left, 1); }))
        << e.desktop->drive({"windows"}).out;

    ASSERT_EQ(e.desktop->drive({"reconnect-display", "2"}).status, 0);
    std::this_thread::sleep_for(1500ms);
    // The engine lays the strip out on display 2 again, and keeps it there.
    EXPECT_TRUE(eventually([&] { return e.all_on(right, 2) && e.all_on(left, 1); }))
        << e.desktop->drive({"windows"}).out;
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(e.all_on(right, 2)) << e.desktop->drive({"windows"}).out;
    EXPECT_EQ(e.engine->wait(0ms), std::nullopt) << e.engine->err();
}

// One display with two Spaces; three windows of one application.
constexpr const char* kThreeWindowsOnTwoSpaces = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37, "spaces": 2}],
  "apps": [{"bundleId": "com.example.notes", "name": "Notes", "windows": [
      {"title": "A", "frame": [100, 100, 400, 400]}, {"title": "B", "frame": [200, 120, 400, 400]},
      {"title": "C", "frame": [300, 140, 400, 400]}]}]})";

TEST(DisplaysAndSpaces, ANativeFullScreenWindowReturnsToItsColumn) {
    EngineOnDaemon e(kThreeWindowsOnTwoSpaces);
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::vector<std::string> titles{"A", "B", "C"};
    // Tiled side by side, in the order the engine took them.
    ASSERT_TRUE(eventually([&] { return side_by_side(e.desktop->frames_by_title(), titles); }))
        << e.desktop->drive({"windows"}).out;
    const std::vector<std::string> order = left_to_right(e.desktop->frames_by_title(), titles);

    const std::string middle = std::to_string(e.desktop->id_of(order[1]));
    ASSERT_EQ(e.desktop->drive({"full-screen", middle, "on"}).status, 0);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(e.desktop->drive({"full-screen", middle, "off"}).status, 0);
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(eventually([&] { return left_to_right(e.desktop->frames_by_title(), titles) == order; }))
        << e.desktop->drive({"windows"}).out;
}

TEST(DisplaysAndSpaces, SwitchingTheSpaceSwitchesStrips) {
    EngineOnDaemon e(kThreeWindowsOnTwoSpaces);
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    ASSERT_TRUE(eventually([&] { return side_by_side(e.desktop->frames_by_title(), {"A", "B", "C"}); }))
        << e.desktop->drive({"windows"}).out;
    const std::vector<std::uint64_t> spaces = e.spaces_of_first_display();
    ASSERT_EQ(spaces.size(), 2u);
    const std::string home = std::to_string(spaces[0]), other = std::to_string(spaces[1]);
    const std::vector<std::string> order = left_to_right(e.desktop->frames_by_title(), {"A", "B", "C"});
    const double first_x = e.desktop->frame_of(order[0]).x;

    // The first window goes to the other Space in Mission Control; switching there
    // makes that Space's strip the one in use, which takes the window in, and the
    // strip of the first Space closes the gap: its next window starts where the
    // first did. The engine reads the Space in use when it handles a switch, so
    // the other Space stays in use until that shows.
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", other}).status, 0);
    ASSERT_EQ(e.desktop->drive({"move-window-to-space", std::to_string(e.desktop->id_of(order[0])), other}).status, 0);
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", home}).status, 0);
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", other}).status, 0);
    EXPECT_TRUE(eventually([&] { return e.desktop->frame_of(order[1]).x == first_x; }))
        << e.desktop->drive({"windows"}).out;

    // Back on the first Space, its strip is the closed-up one and the window stays away.
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", home}).status, 0);
    EXPECT_TRUE(eventually([&] {
        auto frames = e.desktop->frames_by_title();
        return frames[order[1]].x == first_x && side_by_side(frames, {order[1], order[2]});
    })) << e.desktop->drive({"windows"}).out;
    EXPECT_EQ(std::to_string(e.space_of(order[0])), other);
}

}  // namespace
}  // namespace korvix::e2e
