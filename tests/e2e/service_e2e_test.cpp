// The engine's socket actions end to end: korvix-engine run on korvix-sim,
// driven with korvix-engine request, the desktop read back with korvix-sim.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

using json::Value;
using Frames = std::map<std::uint64_t, Value>;

double number(const Value& object, std::string_view key) {
    const Value* found = object.find(key);
    return found && found->is_number() ? found->as_double() : NAN;
}

// Each window at the same frame, to within a point.
bool same_frames(const Frames& a, const Frames& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [id, frame] : a) {
        auto other = b.find(id);
        if (other == b.end()) return false;
        for (const char* key : {"x", "y", "w", "h"})
            if (!(std::abs(number(frame, key) - number(other->second, key)) <= 1.0)) return false;
    }
    return true;
}

// The same arrangement on a display of the given width: each window whose
// left edge is on the display stands at the same place in both. A window that
// reaches past the right edge may be cut there or not (the simulated desktop
// stops a size write at the edge, so it depends on whether the move or the
// resize came first); windows parked at or off the display's edge (a sliver
// shows at most) are not compared, since their real size is whatever the
// edge left of the last write.
bool same_on_screen(const Frames& a, const Frames& b, double display_width) {
    constexpr double kParkedSliver = 20;
    auto shown = [&](const Value& frame) {
        return number(frame, "x") >= 0 && number(frame, "x") < display_width - kParkedSliver;
    };
    auto reaches_edge = [&](const Value& frame) { return number(frame, "x") + number(frame, "w") >= display_width - 1; };
    auto close = [](double p, double q) { return std::abs(p - q) <= 1.0; };
    for (const auto* one : {&a, &b}) {
        const Frames& other = one == &a ? b : a;
        for (const auto& [id, frame] : *one) {
            if (!shown(frame)) continue;
            auto there = other.find(id);
            if (there == other.end() || !shown(there->second)) return false;
            for (const char* key : {"x", "y", "h"})
                if (!close(number(frame, key), number(there->second, key))) return false;
            if (!close(number(frame, "w"), number(there->second, "w")) &&
                !(reaches_edge(frame) && reaches_edge(there->second)))
                return false;
        }
    }
    return true;
}

// The windows of each group, in group order.
Value columns_of(const Value& state) {
    json::Array columns;
    if (const Value* groups = state.find("groups"); groups && groups->is_array())
        for (const Value& group : groups->as_array()) columns.push_back(*group.find("windowIds"));
    return columns;
}

const Value& member(const Value& object, std::string_view key) {
    static const Value kMissing;
    const Value* found = object.find(key);
    return found ? *found : kMissing;
}

struct EngineOnSim {
    DesktopDaemon desktop;
    Frames before;  // the desktop before any engine arranged it
    std::unique_ptr<Child> engine;

    EngineOnSim() {
        EXPECT_TRUE(desktop.ready()) << desktop.daemon_errors();
        before = desktop.frames();
        start("engine");
    }
    void start(const std::string& name) {
        engine = desktop.engine(name);
        EXPECT_TRUE(desktop.engine_listening()) << engine->err();
    }
    Value request(const std::string& action, const std::string& args = "{}") {
        return desktop.engine_request(action, args);
    }
    bool ok(const std::string& action, const std::string& args = "{}") {
        return member(request(action, args), "ok") == Value(true);
    }
    Value state() { return member(request("status"), "state"); }
    // Every window tiled and the layout at rest (DesktopDaemon::windows_at_rest):
    // the frames then; none when that never came.
    Frames tiled() {
        return window_frames(desktop.windows_at_rest([&](const Value& windows) {
            std::size_t grouped = 0;
            const Value now = state();
            if (const Value* groups = now.find("groups"); groups && groups->is_array())
                for (const Value& group : groups->as_array()) grouped += group.find("windowIds")->as_array().size();
            return grouped == before.size() && !same_frames(window_frames(windows), before);
        }));
    }
};

TEST(ServiceEndToEnd, StatusCarriesWindowsDisplaysAndGroups) {
    EngineOnSim e;
    e.tiled();
    const Value reply = e.request("status");
    ASSERT_EQ(member(reply, "ok"), Value(true)) << json::to_compact(reply);
    const Value& state = member(reply, "state");
    EXPECT_EQ(member(state, "windows").as_array().size(), e.before.size());
    EXPECT_FALSE(member(state, "displays").as_array().empty());
    EXPECT_FALSE(member(state, "groups").as_array().empty());
    EXPECT_GE(number(state, "revision"), 1);
    EXPECT_EQ(member(state, "capabilities"), Value(json::Array{"fixed-layouts", "focus-layout"}));
    for (const Value& window : member(state, "windows").as_array())
        EXPECT_TRUE(e.before.contains(member(window, "id").as_unsigned())) << json::to_compact(window);

    // A long poll with the current revision waits for a change, or its time-out.
    const std::string revision = std::to_string(member(state, "revision").as_unsigned());
    const Value polled = e.request("wait-status", R"({"revision":)" + revision + R"(,"timeoutMs":50})");
    EXPECT_EQ(member(member(polled, "state"), "revision"), member(state, "revision"));
}

TEST(ServiceEndToEnd, PausePutsEveryWindowBackAndResumeTilesThemAgain) {
    EngineOnSim e;
    const Frames tiled = e.tiled();
    ASSERT_FALSE(same_frames(tiled, e.before)) << "the engine arranged the windows";
    const Value state = e.state();
    const double width = number(member(state, "displays").as_array()[0], "width");

    ASSERT_TRUE(e.ok("pause"));
    EXPECT_TRUE(eventually([&] { return same_frames(e.desktop.frames(), e.before); }))
        << "before:\n" << frames_text(e.before) << "now:\n" << frames_text(e.desktop.frames());
    EXPECT_EQ(member(e.state(), "paused"), Value(true));
    EXPECT_EQ(member(e.request("focus", R"({"direction":"left"})"), "error"), Value("Window management is paused"));

    ASSERT_TRUE(e.ok("resume"));
    EXPECT_TRUE(eventually([&] {
        return columns_of(e.state()) == columns_of(state) && same_on_screen(e.desktop.frames(), tiled, width);
    })) << "tiled:\n" << frames_text(tiled) << "now:\n" << frames_text(e.desktop.frames());
    EXPECT_EQ(member(e.state(), "paused"), Value(false));
}

TEST(ServiceEndToEnd, UndoAfterSetLayoutRestoresThePreviousLayout) {
    EngineOnSim e;
    const Frames tiled = e.tiled();
    const Value state = e.state();
    ASSERT_EQ(member(state, "layoutMode"), Value("strip"));
    const double width = number(member(state, "displays").as_array()[0], "width");

    const Value set = e.request("set-layout", R"({"mode":"grid","slots":2})");
    ASSERT_EQ(member(set, "ok"), Value(true)) << json::to_compact(set);
    EXPECT_EQ(member(member(set, "state"), "layoutMode"), Value("grid"));
    EXPECT_EQ(member(member(set, "state"), "undoCount"), Value(1));
    EXPECT_TRUE(eventually([&] { return !same_frames(e.desktop.frames(), tiled); })) << "the grid shows";

    const Value undone = e.request("undo");
    ASSERT_EQ(member(undone, "ok"), Value(true)) << json::to_compact(undone);
    const Value& after = member(undone, "state");
    EXPECT_EQ(member(after, "layoutMode"), Value("strip"));
    EXPECT_EQ(member(after, "layoutSlots"), Value(4));
    EXPECT_EQ(member(after, "undoCount"), Value(0));
    for (const Value& display : member(after, "displays").as_array())
        EXPECT_EQ(member(display, "layoutMode"), Value("strip"));
    EXPECT_TRUE(eventually([&] {
        return columns_of(e.state()) == columns_of(state) &&
               same_on_screen(e.desktop.frames(), tiled, width);
    })) << "tiled:\n" << frames_text(tiled) << "now:\n" << frames_text(e.desktop.frames());
}

// A row request is answered with the row it chose, not the one before it.
TEST(ServiceEndToEnd, ARowRequestIsAnsweredWithTheRowItChose) {
    EngineOnSim e;
    e.tiled();
    auto shown_row = [](const Value& reply) {
        return member(member(reply, "state"), "displays").as_array().at(0).find("workspace");
    };
    const Value switched = e.request("workspace", R"({"number":2})");
    ASSERT_EQ(member(switched, "ok"), Value(true)) << json::to_compact(switched);
    EXPECT_EQ(*shown_row(switched), Value(2));
    const Value back = e.request("workspace", R"({"number":1})");
    EXPECT_EQ(*shown_row(back), Value(1));
}

// With a floating window focused, exit-focus leaves the layout focus of the
// strip in use.
TEST(ServiceEndToEnd, ExitFocusWithAFloatingWindowFocusedEndsTheLayoutFocus) {
    EngineOnSim e;
    e.tiled();
    std::uint64_t floating = 0;
    const Value start = e.state();
    for (const Value& window : member(start, "windows").as_array())
        if (member(window, "focused") != Value(true)) floating = member(window, "id").as_unsigned();
    ASSERT_NE(floating, 0u);
    const std::string id = R"({"id":)" + std::to_string(floating) + "}";
    ASSERT_TRUE(e.ok("toggle-floating", id));
    const Value focused = e.request("toggle-focus");
    ASSERT_EQ(member(focused, "ok"), Value(true)) << json::to_compact(focused);
    ASSERT_TRUE(member(member(focused, "state"), "captureGroups").is_array()) << "the layout focus shows";
    ASSERT_TRUE(e.ok("focus-window", id));
    ASSERT_TRUE(eventually([&] {
        const Value now = e.state();
        for (const Value& window : member(now, "windows").as_array())
            if (member(window, "id").as_unsigned() == floating) return member(window, "focused") == Value(true);
        return false;
    }));

    const Value exited = e.request("exit-focus");
    ASSERT_EQ(member(exited, "ok"), Value(true)) << json::to_compact(exited);
    EXPECT_TRUE(member(member(exited, "state"), "captureGroups").is_null()) << json::to_compact(exited);
}

// Key names in shortcuts resolve as the keyboard layout in use types them,
// read from the desktop each time: "ö" is a key on the German layout and none
// on the U.S. one, for the running engine and for validate-config alike.
TEST(ServiceEndToEnd, ShortcutsFollowTheKeyboardLayoutInUse) {
    EngineOnSim e;
    const std::string umlaut = R"({"shortcuts":{"focus-left":"ctrl + alt - ö"}})";
    const std::filesystem::path file = e.desktop.folder / "umlaut.json";
    std::ofstream(file) << R"({"schemaVersion":2,"shortcuts":{"focus-left":"ctrl + alt - ö"}})";
    auto validate = [&] {
        return run_to_end({KORVIX_ENGINE_PROGRAM, "validate-config", "--config", file.string()},
                          e.desktop.folder / "validate", {"KORVIX_SIM_SOCKET=" + e.desktop.socket.string()});
    };
    EXPECT_EQ(member(e.request("configure", umlaut), "error"), Value("shortcuts.focus-left: Unknown shortcut key: ö"));
    EXPECT_EQ(validate().status, 1);

    ASSERT_EQ(e.desktop.drive({"keyboard-layout", "de"}).status, 0);
    const Value configured = e.request("configure", umlaut);
    EXPECT_EQ(member(configured, "ok"), Value(true)) << json::to_compact(configured);
    const Finished validated = validate();
    EXPECT_EQ(validated.status, 0) << validated.out << validated.err;
}

// What `configure` set is what `export-config` hands back, and what a new
// engine reads from the files the commit wrote.
TEST(ServiceEndToEnd, ConfigureThenExportGivesTheSameConfiguration) {
    EngineOnSim e;
    const Value configured = e.request("configure", R"({"gap":31,"axis":"vertical","borderEnabled":false})");
    ASSERT_EQ(member(configured, "ok"), Value(true)) << json::to_compact(configured);
    const Value& config = member(member(configured, "state"), "config");
    EXPECT_EQ(member(config, "gap"), Value(31));
    EXPECT_EQ(member(config, "axis"), Value("vertical"));
    EXPECT_EQ(member(config, "borderEnabled"), Value(false));

    const Value exported = e.request("export-config");
    ASSERT_EQ(member(exported, "ok"), Value(true)) << json::to_compact(exported);
    EXPECT_EQ(member(member(exported, "state"), "config"), config);

    ASSERT_EQ(::kill(e.engine->pid(), SIGTERM), 0);
    ASSERT_EQ(e.engine->wait(), 0) << e.engine->err();
    e.start("second-engine");
    EXPECT_EQ(member(e.state(), "config"), config);
}

// A profile saved by one engine is there for the next one to apply.
TEST(ServiceEndToEnd, AProfileSavedBeforeARestartCanBeAppliedAfterIt) {
    EngineOnSim e;
    ASSERT_TRUE(e.ok("configure", R"({"gap":31})"));
    const Value saved = e.request("save-profile", R"({"id":"mine","name":"Mine"})");
    ASSERT_EQ(member(saved, "ok"), Value(true)) << json::to_compact(saved);
    ASSERT_TRUE(e.ok("configure", R"({"gap":5})"));

    ASSERT_EQ(::kill(e.engine->pid(), SIGTERM), 0);
    ASSERT_EQ(e.engine->wait(), 0) << e.engine->err();
    e.start("second-engine");
    const Value state = e.state();
    EXPECT_EQ(member(member(state, "config"), "gap"), Value(5));
    bool listed = false;
    for (const Value& profile : member(state, "profiles").as_array())
        if (member(profile, "id") == Value("mine")) {
            listed = true;
            EXPECT_EQ(member(profile, "name"), Value("Mine"));
            EXPECT_EQ(member(profile, "gap"), Value(31));
        }
    EXPECT_TRUE(listed) << json::to_compact(member(state, "profiles"));

    const Value applied = e.request("apply-profile", R"({"id":"mine"})");
    ASSERT_EQ(member(applied, "ok"), Value(true)) << json::to_compact(applied);
    EXPECT_EQ(member(member(member(applied, "state"), "config"), "gap"), Value(31));
    EXPECT_EQ(member(member(applied, "state"), "activeProfile"), Value("mine"));
}

// A floating rule for Notes added while the engine runs, as the Apps pane
// sends it, with the last column focused: the Notes columns stood parked at
// the display's edge. Each Notes window floats wholly on the display, as wide
// as it was before the engine came and apart from the others, and the focused
// window is still in view.
TEST(ServiceEndToEnd, WindowsFloatedByARuleComeOntoTheDisplay) {
    EngineOnSim e;
    e.tiled();
    ASSERT_TRUE(e.ok("focus", R"({"direction":"last"})"));
    e.tiled();
    const Value state = e.state();
    const Value& display = member(state, "displays").as_array().at(0);
    const Box area{number(display, "x"), number(display, "y"), number(display, "width"), number(display, "height")};
    auto on_display = [&](const Box& frame) {
        return frame.x >= area.x && frame.right() <= area.right() && frame.y >= area.y && frame.bottom() <= area.bottom();
    };
    std::map<std::string, double> kept;  // the width of each Notes window before the engine came
    bool parked = false;
    for (const char* title : {"Shopping", "Ideas", "Travel"}) {
        kept[title] = number(e.before.at(e.desktop.id_of(title)), "w");
        parked = parked || !on_display(e.desktop.frame_of(title));
    }
    ASSERT_TRUE(parked) << "a Notes column stands parked\n" << frames_text(e.desktop.frames());

    const Value configured = e.request(
        "configure", R"({"rules":[{"bundleId":"com.apple.Notes","floating":true}],"reapplyRules":"com.apple.Notes"})");
    ASSERT_EQ(member(configured, "ok"), Value(true)) << json::to_compact(configured);
    EXPECT_TRUE(eventually([&] {
        const std::map<std::string, Box> frames = e.desktop.frames_by_title();
        std::vector<std::pair<double, double>> origins;
        for (const auto& [title, width] : kept) {
            const auto found = frames.find(title);
            if (found == frames.end() || !on_display(found->second) || std::abs(found->second.w - width) > 1) return false;
            origins.emplace_back(found->second.x, found->second.y);
        }
        std::sort(origins.begin(), origins.end());
        if (std::adjacent_find(origins.begin(), origins.end()) != origins.end()) return false;
        const std::uint64_t focused = e.desktop.front_focused_window();
        for (const auto& [id, frame] : e.desktop.frames())
            if (id == focused) return on_display(Box::of(&frame));
        return false;
    })) << frames_text(e.desktop.frames());
}

// Windows tiled, some of them scrolled off the display, then the engine is
// killed without a chance to put anything back; the next engine, stopped
// normally, puts every window back where it stood before the first one.
TEST(ServiceEndToEnd, AfterAKillTheNextEngineStillPutsEveryWindowBack) {
    EngineOnSim e;
    e.tiled();
    ASSERT_TRUE(e.ok("focus", R"({"direction":"last"})"));
    ASSERT_TRUE(e.ok("focus", R"({"direction":"first"})"));
    e.tiled();

    ASSERT_EQ(::kill(e.engine->pid(), SIGKILL), 0);
    e.engine->wait();
    ASSERT_FALSE(same_frames(e.desktop.frames(), e.before)) << "killed, the engine put nothing back";

    // The socket it left behind would read as a listening engine.
    std::filesystem::remove(e.desktop.engine_socket);
    e.start("second-engine");
    e.tiled();
    ASSERT_EQ(::kill(e.engine->pid(), SIGTERM), 0);
    EXPECT_EQ(e.engine->wait(), 0) << e.engine->err();
    EXPECT_TRUE(same_frames(e.desktop.frames(), e.before))
        << "before:\n" << frames_text(e.before) << "now:\n" << frames_text(e.desktop.frames());
}

}  // namespace
}  // namespace korvix::e2e
