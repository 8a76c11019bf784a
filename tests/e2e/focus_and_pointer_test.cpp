// Focus and the pointer end to end: korvix-engine run on the korvix-sim daemon,
// driven with the mouse and window changes as a person makes them. Each look at
// the engine reads its status document into one line,
//   "focused <windows with the focus> <focused window id or 0> active <active displays>"
// and every line read after start-up is checked, not just the last.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace focus_and_pointer {
namespace {

namespace json = korvix::json;
using korvix_engine::formats::testing::file_text;
using korvix_engine::formats::testing::put_file;
using korvix_engine::formats::testing::ScratchFolder;

// One display; Notes with A, B and C, Mail with M1 and M2, narrow enough to show side by side.
constexpr const char* kTwoApps = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37}],
  "apps": [
    {"bundleId": "com.example.notes", "name": "Notes", "windows": [
      {"title": "A", "frame": [100, 100, 300, 400]}, {"title": "B", "frame": [200, 120, 300, 400]},
      {"title": "C", "frame": [300, 140, 300, 400]}]},
    {"bundleId": "com.example.mail", "name": "Mail", "windows": [
      {"title": "M1", "frame": [100, 100, 300, 400]}, {"title": "M2", "frame": [200, 120, 300, 400]}]}
  ]})";

// Side by side in this order with one gap between every two and their tops
// level: the columns closed up.
bool closed_up(const std::map<std::string, Box>& boxes, const std::vector<std::string>& order) {
    if (!in_order(boxes, order)) return false;
    auto gap = [&](std::size_t i) { return boxes.at(order[i]).x - boxes.at(order[i - 1]).right(); };
    for (std::size_t i = 1; i < order.size(); ++i)
        if (gap(i) != gap(1) || boxes.at(order[i]).y != boxes.at(order[0]).y) return false;
    return true;
}

std::string point(double x, double y) { return std::to_string(int(x)) + "," + std::to_string(int(y)); }

struct ProbedEngine {
    ScratchFolder worlds;
    std::unique_ptr<DesktopDaemon> desktop;
    std::unique_ptr<Child> engine;
    std::vector<std::string> looks;  // every line read, in order
    bool started = false;
    static inline int kept = 0;

    // `settings`: the application's settings file as the engine reads it.
    ProbedEngine(const std::string& world, const std::string& settings) {
        put_file(worlds / "world.json", world);
        desktop = std::make_unique<DesktopDaemon>((worlds / "world.json").string());
        if (!desktop->ready()) return;
        put_file(desktop->config, settings);
        engine = std::make_unique<Child>(
            std::vector<std::string>{KORVIX_ENGINE_PROGRAM, "run", "--socket", desktop->engine_socket.string(),
                                     "--config", desktop->config.string()},
            std::vector<std::string>{"KORVIX_SIM_SOCKET=" + desktop->socket.string(), "KORVIX_IGNORE_PARENT=1"},
            desktop->folder / "engine");
        started = desktop->engine_listening();
    }
    ~ProbedEngine() {
        if (engine) ::kill(engine->pid(), SIGTERM), engine->wait();
        // KORVIX_KEEP_FAILED names a folder that keeps a failing run's desktop
        // folder (the engine's log with it, e.g. traced with SPDLOG_LEVEL): a
        // failure seen once in hundreds of loaded runs is read from its frames.
        if (const char* keep = std::getenv("KORVIX_KEEP_FAILED"); keep && ::testing::Test::HasFailure() && desktop) {
            std::error_code ignored;
            const std::filesystem::path to = std::filesystem::path(keep) / (std::to_string(::getpid()) + "-" + std::to_string(++kept));
            for (const auto& entry : std::filesystem::recursive_directory_iterator(desktop->folder.path(), ignored)) {
                if (!entry.is_regular_file()) continue;
                const auto target = to / std::filesystem::relative(entry.path(), desktop->folder.path());
                std::filesystem::create_directories(target.parent_path(), ignored);
                std::filesystem::copy_file(entry.path(), target, ignored);
            }
        }
    }

    void drive(const std::vector<std::string>& args) {
        const Finished done = desktop->drive(args);
        EXPECT_EQ(done.status, 0) << args[0] << ": " << done.err;
    }
    std::string id_of(const std::string& title) { return std::to_string(desktop->id_of(title)); }
    std::map<std::string, Box> frames() { return desktop->frames_by_title(); }
    // The engine's status as one line, kept with the earlier ones; empty when it did not answer.
    std::string status_line() {
        const Finished done = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", desktop->engine_socket.string(),
                                          "--action", "status"},
                                         desktop->folder / "status");
        auto reply = json::parse_value(done.out);
        const json::Value* state = reply ? reply->find("state") : nullptr;
        if (state == nullptr || !state->is_object()) return std::string();
        std::size_t focused = 0, active = 0;
        std::string focus_id = "0";
        if (const json::Value* windows = state->find("windows"); windows && windows->is_array())
            for (const json::Value& w : windows->as_array())
                if (const json::Value* f = w.find("focused"); f && *f == json::Value(true)) {
                    ++focused;
                    if (const json::Value* id = w.find("id"); id && id->is_number())
                        focus_id = std::to_string(id->as_unsigned());
                }
        if (const json::Value* displays = state->find("displays"); displays && displays->is_array())
            for (const json::Value& d : displays->as_array())
                if (const json::Value* a = d.find("active"); a && *a == json::Value(true)) ++active;
        std::string line = "focused " + std::to_string(focused) + " " + focus_id + " active " + std::to_string(active);
        if (looks.empty() || looks.back() != line) looks.push_back(line);
        return line;
    }
    const std::vector<std::string>& status_lines() const { return looks; }
    std::string status_text() const {
        std::string text;
        for (const std::string& line : looks) text += line + "\n";
        return text;
    }
};

TEST(FocusAndPointer, ExactlyOneWindowHoldsTheFocusAtEveryFrameAfterStartUp) {
    ProbedEngine e(kTwoApps, R"({"focusFollowsMouse": true})");
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    const std::vector<std::string> all{"A", "B", "C", "M1", "M2"};
    ASSERT_TRUE(eventually([&] { return side_by_side(e.frames(), all); })) << e.desktop->drive({"windows"}).out;
    ASSERT_TRUE(eventually([&] { return e.status_line().starts_with("focused 1 "); })) << e.status_text();

    // Clicks on windows of both applications, each followed by the engine.
    for (const char* title : {"B", "M1", "A"}) {
        const std::string id = e.id_of(title);
        e.drive({"focus", id});
        EXPECT_TRUE(eventually([&] { return e.status_line() == "focused 1 " + id + " active 1"; }))
            << title << "\n" << e.status_text();
    }
    // The pointer resting on another shown window takes the focus there.
    const std::string b = e.id_of("B");
    const Box b_frame = e.desktop->frame_of("B");
    e.drive({"pointer", point(b_frame.centre_x(), b_frame.centre_y())});
    std::this_thread::sleep_for(100ms);
    e.drive({"pointer", point(b_frame.centre_x() + 5, b_frame.centre_y() + 5)});
    EXPECT_TRUE(eventually([&] { return e.status_line() == "focused 1 " + b + " active 1"; })) << e.status_text();

    // The focused window closes, then its whole application quits.
    const std::string m1 = e.id_of("M1"), m2 = e.id_of("M2");
    e.drive({"focus", m2});
    EXPECT_TRUE(eventually([&] { return e.status_line() == "focused 1 " + m2 + " active 1"; }));
    e.drive({"close-window", m2});
    // The focus leaves the closed window; the engine is read all the while.
    EXPECT_TRUE(eventually([&] { return !e.status_line().starts_with("focused 1 " + m2 + " "); }))
        << e.status_text();
    const json::Value mail = e.desktop->window("M1");
    ASSERT_TRUE(mail.find("pid") != nullptr);
    e.drive({"quit-app", std::to_string(mail.find("pid")->as_unsigned())});
    EXPECT_TRUE(eventually([&] {
        const std::string line = e.status_line();
        return !line.starts_with("focused 1 " + m1 + " ") && side_by_side(e.frames(), {"A", "B", "C"});
    })) << e.desktop->drive({"windows"}).out;

    const std::vector<std::string> lines = e.status_lines();
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.starts_with("focused 1 "); });
    ASSERT_NE(first, lines.end());
    for (auto line = first; line != lines.end(); ++line) {
        EXPECT_TRUE(line->starts_with("focused 1 ")) << "every frame after start-up:\n" << e.status_text();
        EXPECT_TRUE(line->ends_with(" active 1")) << e.status_text();
    }
    const std::string last = e.status_line();
    const bool on_a_notes_window = last == "focused 1 " + e.id_of("A") + " active 1" ||
                                   last == "focused 1 " + e.id_of("B") + " active 1" ||
                                   last == "focused 1 " + e.id_of("C") + " active 1";
    EXPECT_TRUE(on_a_notes_window) << e.status_text();
    EXPECT_EQ(e.engine->wait(0ms), std::nullopt) << e.engine->err();
}

// Two displays side by side, each with its own application's strip.
constexpr const char* kTwoDisplaysTwoStrips = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37},
               {"x": 1728, "y": 0, "width": 1920, "height": 1080, "menuBarHeight": 24}],
  "apps": [
    {"bundleId": "com.example.left", "name": "Left", "windows": [
      {"title": "L1", "frame": [100, 100, 500, 400]}, {"title": "L2", "frame": [200, 120, 500, 400]}]},
    {"bundleId": "com.example.right", "name": "Right", "windows": [
      {"title": "R1", "frame": [1900, 100, 500, 400]}, {"title": "R2", "frame": [2000, 120, 500, 400]}]}
  ]})";

TEST(FocusAndPointer, FocusGoingBackAndForthBetweenDisplaysLeavesOneStripInUseAtEveryFrame) {
    ProbedEngine e(kTwoDisplaysTwoStrips, "{}");
    ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
    ASSERT_TRUE(eventually([&] {
        const auto frames = e.frames();
        return side_by_side(frames, {"L1", "L2"}) && side_by_side(frames, {"R1", "R2"});
    })) << e.desktop->drive({"windows"}).out;
    ASSERT_TRUE(eventually([&] { return e.status_line().starts_with("focused 1 "); })) << e.status_text();

    for (const char* title : {"R2", "L1", "R1", "L2", "R2"}) {
        const std::string id = e.id_of(title);
        e.drive({"focus", id});
        EXPECT_TRUE(eventually([&] { return e.status_line() == "focused 1 " + id + " active 1"; }))
            << title << "\n" << e.status_text();
    }
    // Each display goes on showing its own windows.
    std::map<std::string, Box> boxes = e.frames();
    for (const char* title : {"L1", "L2"}) EXPECT_LT(boxes[title].x + boxes[title].w, 1728 + 1) << title;
    for (const char* title : {"R1", "R2"}) EXPECT_GE(boxes[title].x, 1728) << title;

    const std::vector<std::string> lines = e.status_lines();
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const std::string& line) { return line.starts_with("focused 1 "); });
    for (auto line = first; line != lines.end(); ++line)
        EXPECT_TRUE(line->starts_with("focused 1 ") && line->ends_with(" active 1"))
            << "every frame after start-up:\n" << e.status_text();
}

// Three windows of one application, tiled side by side.
constexpr const char* kThreeWindowsOnOneDisplay = R"({
  "displays": [{"width": 1728, "height": 1117, "menuBarHeight": 37}],
  "apps": [{"bundleId": "com.example.notes", "name": "Notes", "windows": [
      {"title": "A", "frame": [100, 100, 400, 400]}, {"title": "B", "frame": [200, 120, 400, 400]},
      {"title": "C", "frame": [300, 140, 400, 400]}]}]})";

TEST(FocusAndPointer, ADragPastTheNeighboursCentreReordersTheColumnsAndAShortOneChangesNothing) {
    struct Case {
        const char* name;
        const char* modifiers;  // empty: a plain drag by the title bar
        double grab_y;          // from the window's top
        double carry;           // along the strip, in multiples of the neighbour's width
        bool reorders;
    };
    const Case cases[] = {
        {"modifier drag from the middle, past the centre", "ctrl+cmd", 500, 1.25, true},
        {"modifier drag from the middle, short of the centre", "ctrl+cmd", 500, 0.25, false},
        {"title bar drag, past the centre", "", 10, 1.25, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbedEngine e(kThreeWindowsOnOneDisplay, R"({"dragModifier": "ctrlCmd"})");
        ASSERT_TRUE(e.started) << (e.engine ? e.engine->err() : e.desktop->daemon_errors());
        const std::vector<std::string> titles{"A", "B", "C"};
        // The grab point comes from the frames the engine laid out, not from a
        // frame still on its way there: one title bar's height off, and a press
        // meant for the title bar lands in the window. Closed up is not yet at
        // rest: the strip may still glide to centre the focus.
        std::map<std::string, Box> laid_out = frames_by_title(e.desktop->windows_at_rest([&](const json::Value& windows) {
            const auto frames = frames_by_title(windows);
            return closed_up(frames, left_to_right(frames, titles));
        }));
        ASSERT_TRUE(closed_up(laid_out, left_to_right(laid_out, titles))) << e.desktop->drive({"windows"}).out;
        const std::vector<std::string> order = left_to_right(laid_out, titles);
        const Box first = laid_out[order[0]], second = laid_out[order[1]];
        ASSERT_GT(first.w, 0);

        // The first column carried to the right, step by step as a hand moves.
        const double x = first.centre_x(), y = first.y + c.grab_y;
        const double to = x + second.w * c.carry;
        std::vector<std::string> flags;
        if (*c.modifiers) flags = {"--modifiers", c.modifiers};
        auto with_flags = [&](std::vector<std::string> args) {
            args.insert(args.end(), flags.begin(), flags.end());
            return args;
        };
        e.drive(with_flags({"press", point(x, y)}));
        for (int step = 1; step <= 5; ++step) e.drive(with_flags({"pointer", point(x + (to - x) * step / 5, y)}));
        e.drive(with_flags({"release", point(to, y)}));

        const std::vector<std::string> expected =
            c.reorders ? std::vector<std::string>{order[1], order[0], order[2]} : order;
        EXPECT_TRUE(eventually([&] { return closed_up(e.frames(), expected); })) << e.desktop->drive({"windows"}).out;
        EXPECT_EQ(e.engine->wait(0ms), std::nullopt) << e.engine->err();
    }
}

}  // namespace
}  // namespace focus_and_pointer
}  // namespace korvix::e2e
