// The real engine on the korvix-sim daemon while the desktop changes under it:
// a display unplugged and plugged back, Spaces switched, a window moved to
// another Space in Mission Control, and a window in native full screen.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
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

    // `world`: a world file's text, or the name of a built-in world.
    explicit EngineOnDaemon(const std::string& world) {
        if (world.starts_with('{')) put_file(worlds / "world.json", world);
        desktop = std::make_unique<DesktopDaemon>(world.starts_with('{') ? (worlds / "world.json").string() : world);
        if (!desktop->ready()) return;
        engine = desktop->engine();
        started = desktop->engine_listening();
    }
    ~EngineOnDaemon() {
        if (engine) ::kill(engine->pid(), SIGTERM), engine->wait();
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
    json::Value engine_state() { return desktop->engine_state(); }
    // The display the engine has the window on; 0 when it has none or does not know the window.
    std::uint64_t engine_display_of(std::uint64_t window) {
        const json::Value state = engine_state();
        const json::Value* windows = state.find("windows");
        if (!windows || !windows->is_array()) return 0;
        for (const json::Value& w : windows->as_array())
            if (*w.find("id") == json::Value(window)) {
                const json::Value* display = w.find("displayId");
                return display && display->is_number() ? display->as_unsigned() : 0;
            }
        return 0;
    }
    // The displays the desktop has connected, by id.
    std::map<std::uint64_t, json::Value> connected_displays() {
        std::map<std::uint64_t, json::Value> connected;
        const json::Value displays = desktop->view("displays");
        for (const json::Value& d : displays.is_array() ? displays.as_array() : json::Array{})
            if (*d.find("connected") == json::Value(true)) connected[d.find("id")->as_unsigned()] = d;
        return connected;
    }
    // The display whose Spaces hold the window, as the desktop has it; 0 when none does.
    std::uint64_t desktop_display_of(const std::string& title) {
        const std::uint64_t space = space_of(title);
        for (const auto& [id, d] : connected_displays())
            for (const json::Value& s : d.find("spaces")->as_array())
                if (s.as_unsigned() == space) return id;
        return 0;
    }
    // Titles of the windows that show on the display, with the part of each inside it.
    std::map<std::string, Box> showing_on(std::uint64_t display) {
        std::map<std::string, Box> showing;
        const auto displays = connected_displays();
        const auto found = displays.find(display);
        if (found == displays.end()) return showing;
        const Box bounds = Box::of(found->second.find("frame"));
        std::vector<std::uint64_t> spaces;
        for (const json::Value& s : found->second.find("spaces")->as_array()) spaces.push_back(s.as_unsigned());
        const json::Value windows = desktop->view("windows");
        for (const json::Value& w : windows.is_array() ? windows.as_array() : json::Array{}) {
            if (*w.find("onScreen") != json::Value(true)) continue;
            if (std::find(spaces.begin(), spaces.end(), w.find("space")->as_unsigned()) == spaces.end()) continue;
            const Box f = Box::of(w.find("frame"));
            const double left = std::max(f.x, bounds.x), right = std::min(f.right(), bounds.right());
            const double top = std::max(f.y, bounds.y), bottom = std::min(f.bottom(), bounds.bottom());
            if (right > left && bottom > top) showing[w.find("title")->as_string()] = {left, top, right - left, bottom - top};
        }
        return showing;
    }
    // More of the window shows on the display than the sliver a parked window leaves.
    static constexpr double kSliver = 20;
    bool shows_on(const std::string& title, std::uint64_t display) {
        const auto showing = showing_on(display);
        const auto found = showing.find(title);
        return found != showing.end() && found->second.w > kSliver && found->second.h > kSliver;
    }
    // Two windows showing on the display one over the other, beyond the slivers
    // of parked windows at its edges; empty when there are none.
    std::string covering_on(std::uint64_t display) {
        const auto showing = showing_on(display);
        for (auto a = showing.begin(); a != showing.end(); ++a)
            for (auto b = std::next(a); b != showing.end(); ++b) {
                if (a->second.w <= kSliver || b->second.w <= kSliver) continue;
                const double w = std::min(a->second.right(), b->second.right()) - std::max(a->second.x, b->second.x);
                const double h = std::min(a->second.bottom(), b->second.bottom()) - std::max(a->second.y, b->second.y);
                if (w > kSliver && h > kSliver) return a->first + " and " + b->first;
            }
        return "";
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
    ASSERT_TRUE(e.desktop->let_engine_run(3)) << e.engine->err();
    EXPECT_TRUE(eventually([&] { return e.all_on(right, 1) && e.all_on(left, 1); }))
        << e.desktop->drive({"windows"}).out;

    ASSERT_EQ(e.desktop->drive({"reconnect-display", "2"}).status, 0);
    ASSERT_TRUE(e.desktop->let_engine_run(3)) << e.engine->err();
    // The engine lays the strip out on display 2 again, and keeps it there.
    EXPECT_TRUE(eventually([&] { return e.all_on(right, 2) && e.all_on(left, 1); }))
        << e.desktop->drive({"windows"}).out;
    ASSERT_TRUE(e.desktop->let_engine_run(2)) << e.engine->err();
    EXPECT_TRUE(e.all_on(right, 2)) << e.desktop->drive({"windows"}).out;
    EXPECT_EQ(e.engine->wait(0ms), std::nullopt) << e.engine->err();
}

// The default world with a 1920x1080 display plugged in at the right: Terminal,
// sent there, stays through the first display's rows; unplugged again, the
// second display's windows come back to the first without covering its own.
TEST(DisplaysAndSpaces, AWindowSentToASecondDisplayStaysThereAndComesBackWhenItIsUnplugged) {
    EngineOnDaemon e("default");
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::string terminal = "zsh — 80×24";
    const std::uint64_t terminal_id = e.desktop->id_of(terminal);
    ASSERT_TRUE(eventually([&] { return e.engine_display_of(terminal_id) == 1; }));

    ASSERT_EQ(e.desktop->drive({"add-display", "1920x1080"}).out, "2\n");
    ASSERT_TRUE(eventually([&] {
        const json::Value displays = *e.engine_state().find("displays");
        return displays.is_array() && displays.as_array().size() == 2;
    })) << json::to_compact(e.engine_state());
    ASSERT_EQ(e.desktop->drive({"focus", std::to_string(terminal_id)}).status, 0);
    ASSERT_TRUE(eventually([&] { return e.desktop->front_focused_window() == terminal_id; }));
    ASSERT_EQ(e.desktop->drive({"key", "ctrl+alt+n"}).status, 0);
    const auto on_second = [&] {
        return e.engine_display_of(terminal_id) == 2 && e.desktop_display_of(terminal) == 2 &&
               e.shows_on(terminal, 2);
    };
    ASSERT_TRUE(eventually(on_second)) << e.desktop->drive({"windows"}).out;

    // The first display shows its second row, then its first again.
    ASSERT_EQ(e.desktop->drive({"focus", std::to_string(e.desktop->id_of("Recents"))}).status, 0);
    ASSERT_EQ(e.desktop->drive({"set-active-display", "1"}).status, 0);
    ASSERT_EQ(e.desktop->drive({"key", "ctrl+alt+cmd+2"}).status, 0);
    ASSERT_TRUE(eventually([&] { return !e.shows_on("Recents", 1); })) << e.desktop->drive({"windows"}).out;
    ASSERT_EQ(e.desktop->drive({"key", "ctrl+alt+cmd+1"}).status, 0);
    ASSERT_TRUE(eventually([&] { return e.shows_on("Recents", 1); })) << e.desktop->drive({"windows"}).out;
    ASSERT_TRUE(e.desktop->let_engine_run(2)) << e.engine->err();
    EXPECT_TRUE(on_second()) << e.desktop->drive({"windows"}).out << json::to_compact(e.engine_state());

    // Unplugged, its Space joins the first display with Terminal in its strip,
    // which covers none of the windows the first display shows.
    ASSERT_EQ(e.desktop->drive({"remove-display", "2"}).status, 0);
    ASSERT_TRUE(e.desktop->let_engine_run(3)) << e.engine->err();
    EXPECT_TRUE(eventually([&] { return e.engine_display_of(terminal_id) == 1; }))
        << json::to_compact(e.engine_state());
    EXPECT_EQ(e.desktop_display_of(terminal), 1u);
    ASSERT_TRUE(e.desktop->let_engine_run(2)) << e.engine->err();
    EXPECT_EQ(e.covering_on(1), "") << e.desktop->drive({"windows"}).out;
    EXPECT_EQ(e.engine->wait(0ms), std::nullopt) << e.engine->err();
}

// The first display holds more columns than it shows, the second stands at its
// right.
constexpr const char* kWideStripBesideADisplay = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37},
               {"x": 1728, "y": 0, "width": 1920, "height": 1080, "menuBarHeight": 24}],
  "apps": [
    {"bundleId": "com.example.left", "name": "Left", "windows": [
      {"title": "Left 1", "frame": [100, 100, 700, 500]}, {"title": "Left 2", "frame": [150, 120, 700, 500]},
      {"title": "Left 3", "frame": [200, 140, 700, 500]}, {"title": "Left 4", "frame": [250, 160, 700, 500]}]},
    {"bundleId": "com.example.right", "name": "Right", "windows": [
      {"title": "Right 1", "frame": [1900, 100, 600, 500]}]}
  ]})";

// Columns beyond the first display's right edge wait there for their turn; none
// of them shows on the display beside it, so none joins that display's strip
// when it comes into use.
TEST(DisplaysAndSpaces, ColumnsWaitingBeyondAnEdgeStayOffTheDisplayBesideIt) {
    EngineOnDaemon e(kWideStripBesideADisplay);
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::vector<std::string> left{"Left 1", "Left 2", "Left 3", "Left 4"};
    ASSERT_TRUE(eventually([&] {
        const json::Value state = e.engine_state();
        const json::Value* windows = state.find("windows");
        return windows && windows->is_array() && windows->as_array().size() == 5;
    }));
    // Some columns wait beyond the right edge.
    ASSERT_TRUE(eventually([&] {
        const auto frames = e.desktop->frames_by_title();
        return std::any_of(left.begin(), left.end(), [&](const std::string& t) { return frames.at(t).x >= 1708; });
    })) << e.desktop->drive({"windows"}).out;

    // The second display's strip comes into use.
    ASSERT_EQ(e.desktop->drive({"focus", std::to_string(e.desktop->id_of("Right 1"))}).status, 0);
    ASSERT_EQ(e.desktop->drive({"set-active-display", "2"}).status, 0);
    ASSERT_TRUE(e.desktop->let_engine_run(3)) << e.engine->err();
    for (const std::string& title : left) {
        EXPECT_EQ(e.desktop_display_of(title), 1u) << title << "\n" << e.desktop->drive({"windows"}).out;
        EXPECT_EQ(e.engine_display_of(e.desktop->id_of(title)), 1u) << title;
        EXPECT_FALSE(e.showing_on(2).contains(title)) << title;
    }
    EXPECT_TRUE(e.shows_on("Right 1", 2));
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
    ASSERT_TRUE(e.desktop->let_engine_run(2)) << e.engine->err();
    ASSERT_EQ(e.desktop->drive({"full-screen", middle, "off"}).status, 0);
    ASSERT_TRUE(e.desktop->let_engine_run(3)) << e.engine->err();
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
