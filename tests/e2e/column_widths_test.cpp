// Column widths as a user meets them, with korvix-engine run on korvix-sim and
// the configuration Korvix writes by default (gaps, animated moves): the
// columns past the display's edge stand parked there, where the desktop holds a
// window's size short, and none of that becomes a column's width. A width
// rule's new windows, a desk's columns and an undo of layout focus leave each
// column as wide as it was made, in the engine's state and on the desktop once
// the column is focused into view.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "base/json/writer.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

using json::Value;

// A column as the engine's state tells it: its windows and its share of the usable width.
struct ToldColumn {
    std::vector<std::uint64_t> windows;
    double width_ratio = 0;
};

struct WidthsOnDesktop {
    DesktopDaemon desktop;
    std::unique_ptr<Child> engine;
    std::map<std::uint64_t, Box> at_start;  // the desktop before the engine came

    WidthsOnDesktop() {
        EXPECT_TRUE(desktop.ready()) << desktop.daemon_errors();
        korvix_engine::formats::testing::put_file(desktop.config, "{}");
        for (const auto& [id, frame] : desktop.frames()) at_start[id] = Box::of(&frame);
        engine = desktop.engine();
        EXPECT_TRUE(desktop.engine_listening()) << engine->err();
        EXPECT_TRUE(eventually([&] { return desktop.front_focused_window() != 0; })) << engine->err();
    }

    bool ok(const std::string& action, const std::string& args = "{}") {
        const Value reply = desktop.engine_request(action, args);
        const Value* answer = reply.find("ok");
        EXPECT_TRUE(answer && *answer == Value(true)) << action << ": " << json::to_compact(reply);
        return answer && *answer == Value(true);
    }
    // The scroll columns of the engine's state, in order.
    std::vector<ToldColumn> columns() {
        std::vector<ToldColumn> told;
        const Value reply = desktop.engine_request("status");
        const Value* state = reply.find("state");
        const Value* groups = state ? state->find("groups") : nullptr;
        for (const Value& group : groups && groups->is_array() ? groups->as_array() : json::Array{}) {
            ToldColumn& column = told.emplace_back();
            for (const Value& id : group.find("windowIds")->as_array()) column.windows.push_back(id.as_unsigned());
            const Value* ratio = group.find("widthRatio");
            column.width_ratio = ratio && ratio->is_number() ? ratio->as_double() : NAN;
        }
        return told;
    }
    // The share the engine's state gives the column of window `id`; NaN when none holds it.
    double told_ratio(std::uint64_t id) {
        for (const ToldColumn& column : columns())
            for (std::uint64_t window : column.windows)
                if (window == id) return column.width_ratio;
        return NAN;
    }
    std::uint64_t pid_of(const std::string& bundle) {
        const Value apps = desktop.view("apps");
        for (const Value& app : apps.is_array() ? apps.as_array() : json::Array{})
            if (*app.find("bundleId") == Value(bundle)) return app.find("pid")->as_unsigned();
        return 0;
    }

    // Focuses the strip's columns from the first, `count` of them; each focused
    // window must come to stand wholly on the display as `as_made` wants it
    // ("" when it does, else what is wrong). What went wrong, window by window.
    std::string walk(std::size_t count, const std::function<std::string(std::uint64_t, const Box&)>& as_made) {
        const Box display = Box::of(desktop.view("displays").as_array().front().find("frame"));
        std::string wrong;
        std::uint64_t last = 0;
        EXPECT_EQ(desktop.drive({"key", "ctrl+alt+cmd+left"}).status, 0);
        for (std::size_t i = 0; i < count; ++i) {
            std::string seen;
            std::uint64_t focused = 0;
            const bool shown = eventually(
                [&] {
                    focused = desktop.front_focused_window();
                    const auto frames = desktop.frames();
                    const auto found = frames.find(focused);
                    if (focused == 0 || focused == last || found == frames.end()) return false;
                    const Box frame = Box::of(&found->second);
                    if (frame.x < display.x || frame.right() > display.right()) return false;
                    seen = as_made(focused, frame);
                    return seen.empty();
                },
                kBoundToCome, 50ms);
            if (!shown) wrong += std::to_string(focused) + ": " + (seen.empty() ? "never in view" : seen) + "\n";
            last = focused;
            EXPECT_EQ(desktop.drive({"key", "ctrl+alt+l"}).status, 0);
        }
        return wrong;
    }
    // As wide as the window stood before the engine came (a column is as tall as the display lets it).
    std::string as_wide_as_at_start(std::uint64_t id, const Box& frame) {
        const Box& was = at_start.at(id);
        if (std::abs(frame.w - was.w) <= 1) return "";
        return "shows " + std::to_string(int(frame.w)) + " wide, was " + std::to_string(int(was.w));
    }
    // The windows standing on the display with room for more than a sliver
    // that show narrower than `size_of` says, cut at the display's right edge,
    // or not as tall; a window `size_of` knows nothing of is passed over.
    std::string cut_short_on_screen(const std::function<std::optional<Box>(std::uint64_t)>& size_of) {
        const Box display = Box::of(desktop.view("displays").as_array().front().find("frame"));
        std::string wrong;
        for (const auto& [id, frame_value] : desktop.frames()) {
            const Box frame = Box::of(&frame_value);
            const double room = display.right() - frame.x;
            const std::optional<Box> size = size_of(id);
            if (!size || frame.x < display.x || room <= 100) continue;
            if (frame.w + 1 < std::min(size->w, room) || std::abs(frame.h - size->h) > 1)
                wrong += std::to_string(id) + " shows " + std::to_string(int(frame.w)) + "x" +
                         std::to_string(int(frame.h)) + " at " + std::to_string(int(frame.x)) + ", its size " +
                         std::to_string(int(size->w)) + "x" + std::to_string(int(size->h)) + "; ";
        }
        return wrong;
    }
    // Its column has `ratio` of the usable width in the engine's state.
    std::string told_as(std::uint64_t id, double ratio) {
        const double told = told_ratio(id);
        if (std::abs(told - ratio) <= 0.001) return "";
        return "told " + std::to_string(told) + " of the width, made " + std::to_string(ratio);
    }
};

// The Apps pane's "Preferred size" of 60 % for Notes, tiled: its windows take
// 60 % of the usable width, those there already and the new ones, one opened
// 800 points wide and one the desktop placed itself, wherever the strip puts
// them; every other window keeps its own width.
TEST(ColumnWidths, ANewWindowTakesItsRulesWidthWhereverTheStripPutsIt) {
    WidthsOnDesktop e;
    ASSERT_TRUE(e.ok("configure", R"({"rules":[{"bundleId":"com.apple.Notes","floating":false,"widthRatio":0.6}]})"));
    const std::string pid = std::to_string(e.pid_of("com.apple.Notes"));
    ASSERT_EQ(e.desktop.drive({"open-window", "--pid", pid, "--title", "Wide", "--frame", "200,150,800,500"}).status,
              0);
    const std::uint64_t wide = e.desktop.id_of("Wide");
    ASSERT_TRUE(eventually([&] { return e.desktop.front_focused_window() == wide; })) << e.engine->err();
    ASSERT_EQ(e.desktop.drive({"open-window", "--pid", pid, "--title", "Placed"}).status, 0);
    const std::uint64_t placed = e.desktop.id_of("Placed");
    ASSERT_TRUE(eventually([&] { return e.desktop.front_focused_window() == placed; })) << e.engine->err();

    std::map<std::uint64_t, bool> notes;
    for (const char* title : {"Shopping", "Ideas", "Travel", "Wide", "Placed"}) notes[e.desktop.id_of(title)] = true;
    // Told so at once, wherever each column stands, parked or not.
    EXPECT_TRUE(eventually([&] {
        for (const auto& [id, _] : notes)
            if (!e.told_as(id, 0.6).empty()) return false;
        return true;
    })) << e.told_as(wide, 0.6) << " / " << e.told_as(placed, 0.6);
    EXPECT_EQ(e.walk(e.at_start.size() + 2,
                     [&](std::uint64_t id, const Box& frame) {
                         return notes.count(id) ? e.told_as(id, 0.6) : e.as_wide_as_at_start(id, frame);
                     }),
              "");
}

// A desk of four columns made 0.387, 0.177, 0.329 and 0.5 of the usable
// width: the engine's state tells each column so at once, the last one past
// the display's edge as well, so a desk captured from it again is the same
// desk; each column shows so once focused into view, and the other windows
// keep their widths.
TEST(ColumnWidths, ADesksColumnsComeOutAsWideAsItMadeThem) {
    WidthsOnDesktop e;
    const std::pair<const char*, double> desk[] = {
        {"Recents", 0.387}, {"Travel", 0.177}, {"Ideas", 0.329}, {"Shopping", 0.5}};
    std::map<std::uint64_t, double> made;
    std::string columns;
    for (const auto& [title, ratio] : desk) {
        made[e.desktop.id_of(title)] = ratio;
        columns += std::string(columns.empty() ? "" : ",") + R"({"windows":[)" +
                   std::to_string(e.desktop.id_of(title)) + R"(],"sizeRatio":)" + std::to_string(ratio) + "}";
    }
    ASSERT_TRUE(e.ok("arrange-desk", R"({"displays":[{"columns":[)" + columns + "]}]}"));

    std::string told;
    EXPECT_TRUE(eventually([&] {
        told.clear();
        for (const auto& [id, ratio] : made) told += e.told_as(id, ratio);
        return told.empty();
    })) << told;
    EXPECT_EQ(e.walk(e.at_start.size(),
                     [&](std::uint64_t id, const Box& frame) {
                         return made.count(id) ? e.told_as(id, made.at(id)) : e.as_wide_as_at_start(id, frame);
                     }),
              "");
}

// A grid of three slots, layout focus, then undo: the four windows waiting off
// screen had their sizes put back where the desktop can give them only a
// sliver. Back in Scroll, and after a stack, every window on the display, the
// focused one and those partly in view, is as wide and tall as it was before
// the grid, cut only by the display's edge.
TEST(ColumnWidths, UndoOfLayoutFocusLeavesEveryWindowItsSize) {
    WidthsOnDesktop e;
    // Every column is as tall as the one in view at the start, read once the
    // engine rests (a window still gliding into its column is not yet its
    // height); each as wide as its window was.
    double column_height = 0;
    const std::uint64_t focused = e.desktop.front_focused_window();
    const Value rested = e.desktop.windows_at_rest([&](const Value& windows) {
        for (const Value& w : windows.as_array())
            if (w.find("id")->as_unsigned() == focused) return Box::of(w.find("frame")).h > e.at_start.at(focused).h;
        return false;
    });
    ASSERT_TRUE(rested.is_array()) << "the engine never rested with the focused window in its column";
    for (const Value& w : rested.as_array())
        if (w.find("id")->as_unsigned() == focused) column_height = Box::of(w.find("frame")).h;
    std::map<std::uint64_t, Box> made;
    for (const auto& [id, frame] : e.at_start) made[id] = {frame.x, frame.y, frame.w, column_height};

    ASSERT_TRUE(e.ok("set-layout", R"({"mode":"grid","slots":3})"));
    ASSERT_TRUE(e.ok("toggle-focus"));
    ASSERT_TRUE(e.ok("undo"));
    ASSERT_TRUE(e.ok("set-layout", R"({"mode":"scroll"})"));
    // A stack, as the user went on: its two windows share a column, the others keep theirs.
    const std::size_t before_stack = e.columns().size();
    ASSERT_EQ(e.desktop.drive({"key", "ctrl+alt+s"}).status, 0);
    std::vector<ToldColumn> columns;
    ASSERT_TRUE(eventually([&] {
        columns = e.columns();
        return columns.size() + 1 == before_stack;
    }));
    for (const ToldColumn& column : columns)
        if (column.windows.size() > 1)
            for (std::uint64_t id : column.windows) made.erase(id);
    const auto size_made = [&](std::uint64_t id) -> std::optional<Box> {
        const auto found = made.find(id);
        if (found == made.end()) return std::nullopt;
        return found->second;
    };
    std::string short_after_stack;
    EXPECT_TRUE(eventually([&] {
        short_after_stack = e.cut_short_on_screen(size_made);
        return short_after_stack.empty();
    }, kBoundToCome, 50ms)) << short_after_stack;
    // The focused window and its neighbours partly in view, step by step through the strip.
    EXPECT_EQ(e.walk(columns.size(), [&](std::uint64_t, const Box&) { return e.cut_short_on_screen(size_made); }), "");
}

}  // namespace
}  // namespace korvix::e2e
