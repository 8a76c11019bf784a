// The real engine on the korvix-sim daemon while the desktop changes under it:
// a display unplugged and plugged back, Spaces switched, a window moved to
// another Space in Mission Control, and a window in native full screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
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

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    static Box of(const json::Value* frame) {
        if (frame == nullptr) return {};
        auto number = [&](const char* key) {
            const json::Value* v = frame->find(key);
            return v ? v->as_double() : 0.0;
        };
        return {number("x"), number("y"), number("w"), number("h")};
    }
    bool overlaps(const Box& o) const { return x < o.x + o.w && x + w > o.x && y < o.y + o.h && y + h > o.y; }
};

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

    // The window with this title as `korvix-sim windows` lists it; null when there is none.
    json::Value window(const std::string& title) {
        const json::Value windows = desktop->view("windows");
        if (!windows.is_array()) return json::Value();
        for (const json::Value& w : windows.as_array())
            if (const json::Value* t = w.find("title"); t && *t == title) return w;
        return json::Value();
    }
    std::uint64_t id_of(const std::string& title) {
        const json::Value w = window(title);
        const json::Value* id = w.find("id");
        return id ? id->as_unsigned() : 0;
    }
    std::uint64_t space_of(const std::string& title) {
        const json::Value w = window(title);
        const json::Value* space = w.find("space");
        return space ? space->as_unsigned() : 0;
    }
    Box frame_of(const std::string& title) { return Box::of(window(title).find("frame")); }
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
    // Whether each of these windows shows on the display.
    bool all_on(const std::vector<std::string>& titles, std::uint64_t display) {
        const auto bounds = display_frame(display);
        if (!bounds) return false;
        return std::all_of(titles.begin(), titles.end(), [&](const std::string& t) { return frame_of(t).overlaps(*bounds); });
    }
    // The frames of these windows, read from one listing so they agree with each other.
    std::vector<std::pair<std::string, Box>> frames_of(const std::vector<std::string>& titles) {
        std::vector<std::pair<std::string, Box>> frames;
        const json::Value windows = desktop->view("windows");
        for (const std::string& title : titles) {
            Box box;
            if (windows.is_array())
                for (const json::Value& w : windows.as_array())
                    if (const json::Value* t = w.find("title"); t && *t == title) box = Box::of(w.find("frame"));
            frames.emplace_back(title, box);
        }
        // By left edge; the desktop keeps moving while it is read, so never sort on live reads.
        std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.second.x < b.second.x; });
        return frames;
    }
    // Whether the windows stand side by side without overlapping, in some order.
    bool side_by_side(const std::vector<std::string>& titles) {
        const auto frames = frames_of(titles);
        for (std::size_t i = 1; i < frames.size(); ++i)
            if (frames[i - 1].second.x + frames[i - 1].second.w > frames[i].second.x) return false;
        return true;
    }
    // The titles ordered by the left edge of their frames.
    std::vector<std::string> left_to_right(const std::vector<std::string>& titles) {
        std::vector<std::string> order;
        for (const auto& [title, box] : frames_of(titles)) order.push_back(title);
        return order;
    }
};

constexpr const char* kTwoDisplays = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37},
               {"x": 1728, "y": 0, "width": 1920, "height": 1080, "menuBarHeight": 24}],
  "apps": [
    {"bundleId": "com.example.left", "name": "Left", "windows": [
      {"title": "Left 1", "frame": [100, 100, 500, 400]}, {"title": "Left 2", "frame": [200, 120, 500, 400]}]},
    {"bundleId": "com.example.right", "name": "Right", "windows": [
      {"title": "Right 1", "frame": [1900, 100, 500, 400]}, {"title": "Right 2", "frame": [2000, 120, 500, 400]}]}
  ]})";

TEST(DisplaysAndSpaces, UnpluggingKeepsEveryWindowOnTheDisplayThatStaysAndPluggingBackReturnsTheStrip) {
    EngineOnDaemon e(kTwoDisplays);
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

constexpr const char* kThreeWindows = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37, "spaces": 2}],
  "apps": [{"bundleId": "com.example.notes", "name": "Notes", "windows": [
      {"title": "A", "frame": [100, 100, 400, 400]}, {"title": "B", "frame": [200, 120, 400, 400]},
      {"title": "C", "frame": [300, 140, 400, 400]}]}]})";

TEST(DisplaysAndSpaces, ANativeFullScreenWindowReturnsToItsColumn) {
    EngineOnDaemon e(kThreeWindows);
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::vector<std::string> titles{"A", "B", "C"};
    // Tiled side by side, in the order the engine took them.
    ASSERT_TRUE(eventually([&] { return e.side_by_side(titles); })) << e.desktop->drive({"windows"}).out;
    const std::vector<std::string> order = e.left_to_right(titles);

    const std::string middle = std::to_string(e.id_of(order[1]));
    ASSERT_EQ(e.desktop->drive({"full-screen", middle, "on"}).status, 0);
    std::this_thread::sleep_for(1s);
    ASSERT_EQ(e.desktop->drive({"full-screen", middle, "off"}).status, 0);
    std::this_thread::sleep_for(2s);
    EXPECT_TRUE(eventually([&] { return e.left_to_right(titles) == order; })) << e.desktop->drive({"windows"}).out;
}

TEST(DisplaysAndSpaces, SwitchingTheSpaceSwitchesStrips) {
    EngineOnDaemon e(kThreeWindows);
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    ASSERT_TRUE(eventually([&] { return e.side_by_side({"A", "B", "C"}); })) << e.desktop->drive({"windows"}).out;
    const std::vector<std::uint64_t> spaces = e.spaces_of_first_display();
    ASSERT_EQ(spaces.size(), 2u);
    const std::string home = std::to_string(spaces[0]), other = std::to_string(spaces[1]);
    const std::vector<std::string> order = e.left_to_right({"A", "B", "C"});
    const double first_x = e.frame_of(order[0]).x;

    // The first window goes to the other Space in Mission Control; switching there
    // makes that Space's strip the one in use, which takes the window in, and the
    // strip of the first Space closes the gap: its next window starts where the
    // first did. The engine reads the Space in use when it handles a switch, so
    // the other Space stays in use until that shows.
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", other}).status, 0);
    ASSERT_EQ(e.desktop->drive({"move-window-to-space", std::to_string(e.id_of(order[0])), other}).status, 0);
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", home}).status, 0);
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", other}).status, 0);
    EXPECT_TRUE(eventually([&] { return e.frame_of(order[1]).x == first_x; })) << e.desktop->drive({"windows"}).out;

    // Back on the first Space, its strip is the closed-up one and the window stays away.
    ASSERT_EQ(e.desktop->drive({"switch-space", "1", home}).status, 0);
    EXPECT_TRUE(eventually([&] { return e.frame_of(order[1]).x == first_x && e.side_by_side({order[1], order[2]}); }))
        << e.desktop->drive({"windows"}).out;
    EXPECT_EQ(std::to_string(e.space_of(order[0])), other);
}

}  // namespace
}  // namespace korvix::e2e
