// The walk's checks on small observations: one display 1728 x 1117 with a
// 37-point menu bar, the gap 12 (six points around each window) and an edge
// padding of 12, one strip of three columns, the first two in view and the
// third parked at the right edge.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/walk/checks.h"
#include "tests/walk/steps.h"

namespace korvix::walk {
namespace {

// A window as the engine and the desktop agree on it: drawn lies six points inside placed on each
// side, so placed {12, 49, 800, 1056} is drawn at {18, 55, 788, 1044}. A case that needs the two
// to differ changes one of them afterwards.
SeenWindow tiled(std::uint64_t id, Box placed, bool focused = false) {
    SeenWindow w;
    w.id = id;
    w.title = "w" + std::to_string(id);
    w.placed = placed;
    w.drawn = placed.inset(6, 6);
    w.space = 1;
    w.on_screen = true;
    w.known = w.tiled = true;
    w.focused = focused;
    return w;
}

Observation laid_out() {
    Observation seen;
    seen.padding_x = seen.padding_y = 6;
    SeenDisplay display;
    display.id = 1;
    display.bounds = {0, 0, 1728, 1117};
    display.visible = {0, 37, 1728, 1080};
    display.usable = display.visible.inset(12, 12);  // (12, 49) 1704 x 1056
    display.current_space = 1;
    display.spaces = {1};
    seen.displays.push_back(display);
    // Columns 800 and 600 wide from the usable area's left edge; the third
    // parked past the right edge, 10 points of it showing.
    seen.windows[101] = tiled(101, {12, 49, 800, 1056}, true);
    seen.windows[102] = tiled(102, {812, 49, 600, 1056});
    // In line it would follow at 812 + 600 = 1412. Parked, it is drawn from 1718, which leaves
    // 1728 - 1718 = 10 points in view, the default sliver.
    seen.windows[103] = tiled(103, {1712, 49, 700, 1056});
    SeenStrip strip;
    strip.display = 1;
    strip.space = 1;
    strip.shown = true;
    // The innermost braces hold the windows sharing one frame, the next the frames of a column:
    // three columns of one window each.
    strip.columns = {{{{101}}}, {{{102}}}, {{{103}}}};
    seen.strips.push_back(strip);
    return seen;
}

// The strip 300 points further left: the focused first column hangs off the
// left edge and the third comes into view.
void scroll_left(Observation& seen) {
    // The columns then start at -288, 512 and 1112, and the last ends at 1812.
    std::int32_t x = 12 - 300;
    for (auto id : {101, 102, 103}) {
        SeenWindow& w = seen.windows[id];
        // The width and the focus are read from the old window before the new one replaces it, so
        // all three windows must already be there with a placed frame.
        w = tiled(id, {x, 49, w.placed->w, 1056}, w.focused);
        x += w.placed->w;
    }
}

// A 1920 x 1080 display right of the first, showing Space 2.
void add_second_display(Observation& seen) {
    // Copied from the first display so that spaces already has one element, which is overwritten
    // below.
    SeenDisplay second = seen.displays.front();
    second.id = 2;
    second.bounds = {1728, 0, 1920, 1080};
    second.visible = {1728, 24, 1920, 1056};
    second.usable = second.visible.inset(12, 12);
    second.current_space = second.spaces.front() = 2;
    seen.displays.push_back(second);
}

TEST(WalkChecks, ALaidOutDeskPassesEveryCheck) {
    // The cases of the next test each spoil this desk, so a failure there can be put down to the
    // change only while this passes.
    EXPECT_EQ(check_all(laid_out()), std::nullopt);
}

TEST(WalkChecks, EachFaultIsCaughtByItsOwnCheck) {
    // One change to the desk and the invariant that should be named for it. check_all returns a
    // single failure, so a change that breaks several rules is listed under the one reported.
    struct Case {
        const char* what;
        std::function<void(Observation&)> spoil;
        const char* caught_by;  // nullptr: nothing is wrong
    };
    const Case cases[] = {
        {"the focused window scrolled past the left edge", [](Observation& s) { scroll_left(s); }, "view"},
        {"the user scrolled the focused window away",
         [](Observation& s) {
             scroll_left(s);
             s.scrolled_away = true;
         },
         nullptr},
        {"the strip centred on its display by request",
         [](Observation& s) {
             // 2100 points of columns on 1704: from 198 points before the usable area.
             std::int32_t x = 12 - 198;
             // The columns run from -186 to 1914, and 1914 is 198 points past the usable right
             // edge at 1716, as far as they stand out on the left.
             for (auto id : {101, 102, 103}) {
                 SeenWindow& w = s.windows[id];
                 w = tiled(id, {x, 49, w.placed->w, 1056}, w.focused);
                 x += w.placed->w;
             }
             s.strip_centred = true;
         },
         nullptr},
        {"the strip asked to centre, left where it stood", [](Observation& s) { s.strip_centred = true; }, "view"},
        {"a focused window wider than the display covering it",
         [](Observation& s) {
             // Drawn from -94 to 1894, it covers the display's whole width from 0 to 1728.
             s.windows[101] = tiled(101, {-100, 49, 2000, 1056}, true);
             s.strips[0].columns = {{{{101}}}};
             // The other two go from the window list as well as from the strip, since a tiled
             // window in no column is a fault of its own.
             s.windows.erase(102);
             s.windows.erase(103);
         },
         nullptr},
        {"a focused window wider than the display leaving part of it empty",
         [](Observation& s) {
             // Drawn from 46, it leaves the points from 0 to 46 bare although it is wide enough to
             // cover them. The cut at the far edge is allowed, as a later case shows, so only the
             // view is at fault.
             s.windows[101] = tiled(101, {40, 49, 2000, 1056}, true);
             s.windows[101].drawn.w = 1728 - 46;  // cut at the display's right edge
             s.strips[0].columns = {{{{101}}}};
             s.windows.erase(102);
             s.windows.erase(103);
         },
         "view"},
        {"drawn where the display cut it short at its far edge",
         [](Observation& s) { s.windows[103].drawn.w = 1728 - s.windows[103].drawn.x; }, nullptr},
        {"drawn narrower than placed where it lies past the display's far edge",
         [](Observation& s) { s.windows[103].drawn.w = 300; }, nullptr},
        {"drawn narrower than placed, not at a far edge",
         [](Observation& s) { s.windows[102].drawn.w -= 100; }, "drawn"},
        {"drawn below the menu bar though placed above it",
         [](Observation& s) {
             // Six points inside the placed frame would be y = -463, but the window is drawn at
             // 37, 500 points lower. x and both sizes match.
             s.windows[103].placed = Box{1712, -469, 700, 1056};
             s.windows[103].drawn = Box{1718, 37, 688, 1044};
         },
         "drawn"},
        {"placed in view but on another Space", [](Observation& s) { s.windows[102].space = 2; }, "drawn"},
        {"placed in view but not showing",
         [](Observation& s) { s.windows[102].on_screen = false; }, "drawn"},
        {"a hole between two columns",
         [](Observation& s) {
             // The second column now starts at 1158 while the first ends at 812. Placed and drawn
             // move together so that they still agree and the hole is what gets reported.
             s.windows[102].placed->x += 346;
             s.windows[102].drawn.x += 346;
         },
         "gap"},
        {"two columns overlapping",
         [](Observation& s) {
             // The second column now starts at 712, 100 points before the first one ends.
             s.windows[102].placed->x -= 100;
             s.windows[102].drawn.x -= 100;
         },
         "overlap"},
        {"tabs of one column sharing a frame",
         [](Observation& s) {
             s.windows[104] = tiled(104, *s.windows[102].placed);
             // Both windows in one inner list: they share a frame as tabs, so lying on top of each
             // other is right.
             s.strips[0].columns[1].frames = {{102, 104}};
         },
         nullptr},
        {"two rows of a stack overlapping",
         [](Observation& s) {
             s.windows[104] = tiled(104, *s.windows[102].placed);
             // The same two frames as in the case before, but in two inner lists: now they are
             // rows of a stack and may not cover each other.
             s.strips[0].columns[1].frames = {{102}, {104}};
         },
         "overlap"},
        {"a column thinner than the smallest share",
         [](Observation& s) {
             // 112 of the 1704 usable points is a share of about 0.066.
             s.windows[103] = tiled(103, {1412, 49, 112, 1056});
             s.windows[103].drawn = s.windows[103].placed->inset(6, 6);
         },
         "share"},
        {"a column thinner than the smallest share as the user sized its window",
         [](Observation& s) {
             s.windows[103] = tiled(103, {1412, 49, 112, 1056});
             // The recorded size equals the drawn one, 100 by 1044, which excuses the thin column.
             s.user_sized[103] = s.windows[103].drawn;
         },
         nullptr},
        {"a column thinner than the smallest share, the user's size since changed",
         [](Observation& s) {
             s.windows[103] = tiled(103, {1412, 49, 112, 1056});
             // 150 points recorded against 100 drawn: the size is no longer the user's, so the
             // excuse falls away.
             s.user_sized[103] = Box{1418, 55, 150, 1044};
         },
         "share"},
        {"a window of display 1 drawn mostly on display 2",
         [](Observation& s) {
             add_second_display(s);
             // On display 1 lies a piece of 16 by 117 points, on display 2 one of 684 by 80.
             s.windows[103].drawn = Box{1712, 1000, 700, 1044};
             // Worked back from drawn, so that the two agree and only the display is wrong.
             s.windows[103].placed = s.windows[103].drawn.inset(-6, -6);
         },
         "display"},
        {"a column in view hanging over onto display 2, mostly on display 1",
         [](Observation& s) {
             add_second_display(s);
             // Drawn from 1418 to 1906: 310 points on display 1 and 178 on display 2.
             s.windows[103] = tiled(103, {1412, 49, 500, 1056});
         },
         nullptr},
        {"a tiled window in no column", [](Observation& s) { s.strips[0].columns.pop_back(); }, "groups"},
        {"a window in two columns",
         [](Observation& s) { s.strips[0].columns.push_back({{{101}}}); }, "groups"},
        {"a window showing that the engine does not keep",
         [](Observation& s) {
             SeenWindow stranger = tiled(120, {0, 0, 100, 100});
             // A window the engine does not keep has neither a layout nor a placed frame, so what
             // tiled filled in is taken back.
             stranger.known = stranger.tiled = false;
             stranger.placed.reset();
             s.windows[120] = stranger;
         },
         "groups"},
        {"paused: windows back where they were, nothing laid out",
         [](Observation& s) {
             s.paused = true;
             // Placed still says x = 812; without the pause this difference would be a "drawn"
             // fault.
             s.windows[102].drawn = Box{60, 90, 760, 480};
         },
         nullptr},
    };
    for (const Case& c : cases) {
        // A fresh desk for each case, so that no change carries over to the next.
        Observation seen = laid_out();
        c.spoil(seen);
        const std::optional<CheckFailure> failure = check_all(seen);
        if (c.caught_by == nullptr) {
            EXPECT_EQ(failure, std::nullopt) << c.what << ": " << (failure ? failure->text : "");
        } else {
            // An assertion and not an expectation, because the next line reads through failure. It
            // ends the test, so the cases after it do not run.
            ASSERT_TRUE(failure) << c.what;
            EXPECT_EQ(failure->invariant, c.caught_by) << c.what << ": " << failure->text;
        }
    }
}

TEST(WalkChecks, OnStopEveryWindowLaidOutGoesBackToItsFirstFrameFittedToItsDisplay) {
    Observation now = laid_out();
    now.windows[101].drawn = {60, 90, 760, 480};
    now.windows[102].drawn = {0, 37, 1728, 1080};  // first 2000 x 1200 at (-100, 0): fitted below the menu bar
    // Same size as at first but elsewhere, so it passes only while it is listed as left alone.
    now.windows[103].drawn = {1500, 500, 300, 200};
    const std::map<std::uint64_t, Box> first = {
        {101, {60, 90, 760, 480}}, {102, {-100, 0, 2000, 1200}}, {103, {10, 10, 300, 200}}, {104, {5, 5, 50, 50}}};
    EXPECT_EQ(not_put_back(first, {103}, now), std::nullopt) << "103 left alone, 104 closed";
    // With nothing listed as left alone, 103 should have gone back to (10, 10), and the text has
    // to name it.
    const auto moved = not_put_back(first, {}, now);
    ASSERT_TRUE(moved);
    EXPECT_NE(moved->find("window 103"), std::string::npos) << *moved;
    // x = 5000 is far beyond the only display, which ends at 1728.
    now.windows[103].drawn = {5000, 500, 300, 200};
    EXPECT_TRUE(not_put_back(first, {103}, now)) << "a window left alone stays on a display";
}

TEST(WalkSteps, EveryDrawnStepReadsBackAsItWasDrawn) {
    for (const Step& step : draw_steps(7, 2000)) {
        const std::string line = describe(step);
        // The lines are compared, not the steps, so fields a line leaves out, such as moves_focus,
        // are not covered here.
        EXPECT_EQ(describe(parse_step(line)), line);
    }
    EXPECT_THROW(parse_step("wiggle #3"), std::invalid_argument);
}

}  // namespace
}  // namespace korvix::walk
