// The default shortcuts pressed on the korvix-sim desktop with `korvix-sim key`,
// with the real korvix-engine managing it: each chord changes the windows as
// its command says, read back from the desktop's own listing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json/value.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {
namespace {

namespace json = korvix::json;

// What the user sees: the window with the keyboard focus and where every window on screen is.
struct KeySeen {
    std::uint64_t focused = 0;
    std::map<std::uint64_t, Box> frames;
    std::vector<Box> displays;

    // Window ids left to right (top to bottom within a column) on the first display.
    std::vector<std::uint64_t> order() const {
        std::vector<std::uint64_t> ids;
        for (const auto& [id, box] : frames)
            if (box.centre_x() >= displays[0].x && box.centre_x() < displays[0].x + displays[0].w) ids.push_back(id);
        std::sort(ids.begin(), ids.end(), [&](auto a, auto b) {
            const Box &p = frames.at(a), &q = frames.at(b);
            return p.x != q.x ? p.x < q.x : p.y < q.y;
        });
        return ids;
    }
    std::ptrdiff_t index(std::uint64_t id) const {
        const auto ids = order();
        return std::find(ids.begin(), ids.end(), id) - ids.begin();
    }
    const Box& focus() const { return frames.at(focused); }
    // Windows other than the focused one in its column (the same left edge).
    std::vector<std::uint64_t> column_mates() const {
        std::vector<std::uint64_t> out;
        for (const auto& [id, box] : frames)
            if (id != focused && std::abs(box.x - focus().x) < 1) out.push_back(id);
        return out;
    }
};

KeySeen key_look(DesktopDaemon& desktop) {
    KeySeen seen;
    const json::Value windows = desktop.view("windows");
    if (windows.is_array())
        for (const json::Value& w : windows.as_array())
            if (w.find("onScreen")->as_bool()) seen.frames[w.find("id")->as_unsigned()] = Box::of(w.find("frame"));
    seen.focused = desktop.front_focused_window();
    const json::Value displays = desktop.view("displays");
    if (displays.is_array())
        for (const json::Value& d : displays.as_array()) seen.displays.push_back(Box::of(d.find("frame")));
    return seen;
}

bool key_near(double a, double b) { return std::abs(a - b) <= 2; }

// The focus and the frames, to show what a failed step saw.
std::string describe_look(const KeySeen& seen) {
    std::string out = "focused " + std::to_string(seen.focused) + "\n";
    for (const auto& [id, f] : seen.frames)
        out += std::to_string(id) + " " + std::to_string(f.x) + "," + std::to_string(f.y) + " " + std::to_string(f.w) +
               "x" + std::to_string(f.h) + "\n";
    return out;
}

struct KeyStep {
    const char* chord;
    const char* expected;
    std::function<bool(const KeySeen& before, const KeySeen& after)> holds;
    // The step compares a window's size with what it was before: that is read
    // once the engine rests, as a window still gliding from the step before
    // (a stack's rows taking their share) is not yet its size.
    bool sized_at_rest = false;
};

// Two displays; four windows that fit the first side by side, so every column shows.
constexpr const char* kKeyWorld = R"({
 "displays": [{"x": 0, "y": 0, "width": 1728, "height": 1117, "menuBarHeight": 37},
              {"x": 1728, "y": 0, "width": 1440, "height": 900, "menuBarHeight": 24}],
 "apps": [
  {"bundleId": "com.example.notes", "name": "Notes", "windows": [
     {"title": "One", "frame": [20, 60, 380, 500]}, {"title": "Two", "frame": [420, 60, 380, 500]}]},
  {"bundleId": "com.example.mail", "name": "Mail", "windows": [
     {"title": "Three", "frame": [820, 60, 380, 500]}, {"title": "Four", "frame": [1220, 60, 380, 500]}]}]})";

TEST(CommandKeys, EveryDefaultShortcutChangesTheWindowsAsItsCommandSays) {
    korvix_engine::formats::testing::ScratchFolder worlds;
    korvix_engine::formats::testing::put_file(worlds / "four.json", kKeyWorld);
    DesktopDaemon desktop((worlds / "four.json").string());
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    auto engine = desktop.engine();
    ASSERT_TRUE(desktop.engine_listening()) << engine->err();
    // Tiled: the four windows stand side by side, full height.
    ASSERT_TRUE(eventually([&] {
        const KeySeen s = key_look(desktop);
        return s.order().size() == 4 && s.focused != 0 && s.frames.at(s.order()[0]).h > 1000;
    })) << engine->err();

    auto focused_at = [](std::ptrdiff_t at) {
        return [at](const KeySeen&, const KeySeen& a) {
            const auto ids = a.order();
            const std::size_t i = at < 0 ? ids.size() - 1 : std::size_t(at);
            return i < ids.size() && a.focused == ids[i];
        };
    };
    auto moved_focus = [](int by) {
        return [by](const KeySeen& b, const KeySeen& a) { return a.focused != b.focused && a.index(a.focused) == b.index(b.focused) + by; };
    };
    auto moved_column = [](std::ptrdiff_t to) {
        return [to](const KeySeen& b, const KeySeen& a) {
            return a.focused == b.focused && a.index(a.focused) == (to == 99 ? b.index(b.focused) + 1 : to == -99 ? b.index(b.focused) - 1 : to);
        };
    };
    // The focus went to the window above (-1) or below (+1) the one that had
    // it, in the same column. Judged where both stand now: the strip may still
    // have been gliding when the chord was pressed.
    auto focus_within_column = [](int direction) {
        return [direction](const KeySeen& b, const KeySeen& a) {
            if (a.focused == b.focused || !a.frames.count(b.focused) || !a.frames.count(a.focused)) return false;
            const Box& left = a.frames.at(b.focused);
            return key_near(a.focus().x, left.x) && (direction < 0 ? a.focus().y < left.y : a.focus().y > left.y);
        };
    };
    auto width_changed = [](const KeySeen& b, const KeySeen& a) { return a.focused == b.focused && !key_near(a.focus().w, b.focus().w); };
    auto same_frame = [](const Box& p, const Box& q) { return key_near(p.x, q.x) && key_near(p.y, q.y) && key_near(p.w, q.w) && key_near(p.h, q.h); };

    const std::vector<KeyStep> steps = {
        {"ctrl+alt+cmd+left", "focus the first column", focused_at(0)},
        {"ctrl+alt+l", "focus right", moved_focus(1)},
        {"ctrl+alt+right", "focus right (arrow)", moved_focus(1)},
        {"ctrl+alt+h", "focus left", moved_focus(-1)},
        {"ctrl+alt+left", "focus left (arrow)", moved_focus(-1)},
        {"ctrl+alt+cmd+right", "focus the last column", focused_at(-1)},
        {"ctrl+alt+2", "focus the second column", focused_at(1)},
        {"ctrl+alt+shift+l", "move the column right", moved_column(99)},
        {"ctrl+alt+shift+right", "move the column right (arrow)", moved_column(99)},
        {"ctrl+alt+shift+h", "move the column left", moved_column(-99)},
        {"ctrl+alt+cmd+shift+left", "move the column first", moved_column(0)},
        {"ctrl+alt+cmd+shift+right", "move the column last", moved_column(3)},
        {"ctrl+alt+cmd+shift+left", "move the column first", moved_column(0)},
        {"ctrl+alt+r", "cycle the width", width_changed, true},
        {"ctrl+alt+minus", "shrink", width_changed, true},
        {"ctrl+alt+equal", "grow", width_changed, true},
        {"ctrl+alt+minus", "shrink", width_changed, true},
        {"ctrl+alt+f", "full width", [](const KeySeen&, const KeySeen& a) { return a.focus().w > a.displays[0].w * 0.9; }},
        {"ctrl+alt+f", "full width again restores the width",
         [](const KeySeen&, const KeySeen& a) { return a.focus().w < a.displays[0].w * 0.5 && a.order().size() == 4; }},
        {"ctrl+alt+l", "focus right", moved_focus(1)},
        {"ctrl+alt+s", "stack into the left column", [](const KeySeen&, const KeySeen& a) { return a.column_mates().size() == 1; }},
        {"ctrl+alt+k", "focus up within the stack", focus_within_column(-1)},
        {"ctrl+alt+j", "focus down within the stack", focus_within_column(+1)},
        {"ctrl+alt+shift+equal", "taller",
         [](const KeySeen& b, const KeySeen& a) { return a.focused == b.focused && a.focus().h > b.focus().h + 10; },
         true},
        {"ctrl+alt+0", "equalise the stack",
         [&](const KeySeen&, const KeySeen& a) {
             const auto mates = a.column_mates();
             return mates.size() == 1 && key_near(a.frames.at(mates[0]).h, a.focus().h);
         }},
        {"ctrl+alt+t", "tabs: the stack's windows share one frame",
         [&](const KeySeen&, const KeySeen& a) {
             const auto mates = a.column_mates();
             return mates.size() == 1 && same_frame(a.frames.at(mates[0]), a.focus());
         }},
        {"ctrl+alt+t", "tabs off: one above the other again",
         [&](const KeySeen&, const KeySeen& a) {
             const auto mates = a.column_mates();
             return mates.size() == 1 && !key_near(a.frames.at(mates[0]).y, a.focus().y);
         }},
        {"ctrl+alt+u", "unstack", [](const KeySeen&, const KeySeen& a) { return a.column_mates().empty() && a.order().size() == 4; }},
        {"ctrl+alt+c", "centre on the display",
         [](const KeySeen&, const KeySeen& a) { return key_near(a.focus().centre_x(), a.displays[0].x + a.displays[0].w / 2); }},
        {"ctrl+alt+shift+f", "float: out of the strip, back to a window's own height",
         [](const KeySeen& b, const KeySeen& a) { return a.focused == b.focused && a.focus().h < 1000; }},
        {"ctrl+alt+shift+f", "manage again: a full-height column",
         [](const KeySeen& b, const KeySeen& a) { return a.focused == b.focused && a.focus().h > 1000; }},
        {"ctrl+alt+n", "to the next display",
         [](const KeySeen&, const KeySeen& a) {
             return a.frames.count(a.focused) && a.focus().centre_x() >= a.displays[1].x &&
                    a.focus().centre_x() < a.displays[1].x + a.displays[1].w;
         }},
    };
    for (const KeyStep& step : steps) {
        if (step.sized_at_rest) {
            ASSERT_TRUE(desktop.windows_at_rest().is_array()) << step.chord << ": never at rest";
        }
        const KeySeen before = key_look(desktop);
        ASSERT_EQ(desktop.drive({"key", step.chord}).status, 0) << step.chord;
        EXPECT_TRUE(eventually([&] { return step.holds(before, key_look(desktop)); }))
            << step.chord << ": " << step.expected << "\nbefore: " << describe_look(before)
            << "now: " << describe_look(key_look(desktop));
    }
}

// The engine alone on the default world, with the configuration Korvix writes
// by default (gaps, animated moves): the columns that do not fit stand parked
// at the display's edge, where the desktop holds a window's size short.
// Focused one by one through the strip, each comes into view as wide as it
// started.
TEST(CommandKeys, ParkedColumnsComeIntoViewAsWideAsTheyStarted) {
    DesktopDaemon desktop("default");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    korvix_engine::formats::testing::put_file(desktop.config, "{}");
    std::map<std::uint64_t, double> widths;
    for (const auto& [id, frame] : desktop.frames()) widths[id] = Box::of(&frame).w;
    auto engine = desktop.engine();
    ASSERT_TRUE(desktop.engine_listening()) << engine->err();
    ASSERT_TRUE(eventually([&] { return key_look(desktop).focused != 0; })) << engine->err();

    ASSERT_EQ(desktop.drive({"key", "ctrl+alt+cmd+left"}).status, 0);
    std::string squeezed;
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        KeySeen seen;
        // The focus moved on and its window stands wholly on the display.
        const bool shown = eventually(
            [&] {
                seen = key_look(desktop);
                if (seen.focused == 0 || seen.focused == last || !seen.frames.count(seen.focused)) return false;
                const Box& f = seen.focus();
                return f.x >= seen.displays[0].x && f.right() <= seen.displays[0].x + seen.displays[0].w &&
                       key_near(f.w, widths.at(seen.focused));
            });
        if (!shown) squeezed += describe_look(seen);
        last = seen.focused;
        ASSERT_EQ(desktop.drive({"key", "ctrl+alt+l"}).status, 0);
    }
    EXPECT_EQ(squeezed, "");
}

// The engine alone on the default world: a window in the middle of the strip
// sent to row 2 and back with ctrl+alt+cmd+shift+2 and 1 joins the end of row
// 1, past the display's edge, and comes back focused, wholly on the display
// and as wide as it was.
TEST(CommandKeys, AWindowSentToAnotherRowAndBackComesBackInView) {
    DesktopDaemon desktop("default");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    korvix_engine::formats::testing::put_file(desktop.config, "{}");
    auto engine = desktop.engine();
    ASSERT_TRUE(desktop.engine_listening()) << engine->err();
    ASSERT_TRUE(eventually([&] { return key_look(desktop).focused != 0; })) << engine->err();
    auto wholly_shown = [](const KeySeen& s, std::uint64_t window) {
        if (!s.frames.count(window)) return false;
        const Box& f = s.frames.at(window);
        return f.x >= s.displays[0].x && f.right() <= s.displays[0].x + s.displays[0].w;
    };

    ASSERT_EQ(desktop.drive({"key", "ctrl+alt+3"}).status, 0);
    KeySeen middle;
    ASSERT_TRUE(eventually([&] {
        middle = key_look(desktop);
        return middle.focused != 0 && wholly_shown(middle, middle.focused) && middle.index(middle.focused) > 0;
    })) << describe_look(middle);
    const std::uint64_t moved = middle.focused;
    const double width = middle.focus().w;

    ASSERT_EQ(desktop.drive({"key", "ctrl+alt+cmd+shift+2"}).status, 0);
    ASSERT_TRUE(eventually([&] { return key_look(desktop).order() == std::vector<std::uint64_t>{moved}; }))
        << "row 2 shows the moved window alone\n" << describe_look(key_look(desktop));
    ASSERT_EQ(desktop.drive({"key", "ctrl+alt+cmd+shift+1"}).status, 0);
    KeySeen back;
    EXPECT_TRUE(eventually(
        [&] {
            back = key_look(desktop);
            return back.focused == moved && wholly_shown(back, moved) && key_near(back.focus().w, width) &&
                   back.order().size() > 1;
        }))
        << describe_look(back);
}

// Rows and pause: ctrl+alt+cmd+N shows row N of the display; ctrl+alt+q puts
// every window back where it stood before the engine came, and again tiles them;
// ctrl+alt+cmd+shift+N takes the focused window to row N and shows that row alone.
TEST(CommandKeys, WorkspaceAndPauseChordsChangeWhatTheDisplayShows) {
    korvix_engine::formats::testing::ScratchFolder worlds;
    korvix_engine::formats::testing::put_file(worlds / "four.json", kKeyWorld);
    DesktopDaemon desktop((worlds / "four.json").string());
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    const KeySeen untouched = key_look(desktop);
    auto engine = desktop.engine();
    ASSERT_TRUE(desktop.engine_listening()) << engine->err();
    auto tiled = [](std::size_t columns) {
        return [columns](const KeySeen& s) {
            if (s.order().size() != columns) return false;
            for (std::uint64_t id : s.order())
                if (s.frames.at(id).h < 1000) return false;
            return true;
        };
    };
    ASSERT_TRUE(eventually([&] { const KeySeen s = key_look(desktop); return tiled(4)(s) && s.focused != 0; }))
        << engine->err();

    const std::uint64_t moved = key_look(desktop).focused;
    // The display shows `window` alone, a full-height column.
    auto alone = [](std::uint64_t window) {
        return [window](const KeySeen& s) {
            return s.order() == std::vector<std::uint64_t>{window} && s.frames.at(window).h >= 1000;
        };
    };
    auto untouched_again = [&](const KeySeen& s) {
        if (s.frames.size() != untouched.frames.size()) return false;
        for (const auto& [id, frame] : untouched.frames) {
            auto now = s.frames.find(id);
            if (now == s.frames.end() || !key_near(now->second.x, frame.x) || !key_near(now->second.y, frame.y) ||
                !key_near(now->second.w, frame.w) || !key_near(now->second.h, frame.h))
                return false;
        }
        return true;
    };

    struct RowStep {
        const char* chord;
        const char* expected;
        std::function<bool(const KeySeen&)> holds;
    };
    const std::vector<RowStep> steps = {
        {"ctrl+alt+cmd+2", "an empty row: no window left on the display",
         [](const KeySeen& s) { return s.order().empty(); }},
        {"ctrl+alt+cmd+1", "the first row again, all four columns", tiled(4)},
        {"ctrl+alt+q", "paused: every window where it stood before the engine came", untouched_again},
        {"ctrl+alt+q", "resumed: tiled again", tiled(4)},
        // Moved to row 3 and followed: the first row goes with the move, and a
        // pause and resume puts its windows back out of sight, not at the
        // frames the pause gave them.
        {"ctrl+alt+cmd+shift+3", "row 3 with the moved window alone", alone(moved)},
        {"ctrl+alt+q", "paused on row 3: every window where it stood before the engine came", untouched_again},
        {"ctrl+alt+q", "resumed on row 3: the moved window alone again", alone(moved)},
    };
    for (const RowStep& step : steps) {
        ASSERT_EQ(desktop.drive({"key", step.chord}).status, 0) << step.chord;
        EXPECT_TRUE(eventually([&] { return step.holds(key_look(desktop)); }))
            << step.chord << ": " << step.expected << "\n" << desktop.drive({"windows"}).out;
    }
}

}  // namespace
}  // namespace korvix::e2e
