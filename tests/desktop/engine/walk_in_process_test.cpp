// Long sessions of mixed steps on the default world, in process on virtual
// time (walk_in_process.h), the desktop checked after every step: a bounded
// walk, and the walks that once failed, kept by the seed they came from and
// shrunk to the steps that still failed.
//
// In the suite seed 25 walks 300 steps, all of which hold today; the seeds
// that still fail sooner are kept below as shrunk cases, the disabled ones
// waiting for their mends. By hand: KORVIX_WALK_STEPS steps for each of
// KORVIX_WALK_SEEDS seeds from KORVIX_WALK_FIRST_SEED on; with
// KORVIX_WALK_SHRINK set, a failing walk is shrunk to the fewest steps that
// still fail the same way, printed as lines a kept case can take;
// KORVIX_WALK_CASE runs only the kept cases whose name holds its text;
// KORVIX_WALK_IGNORE names checks not to make, KORVIX_WALK_TRACE prints every
// step and what the walk saw after it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/desktop/engine/walk_in_process.h"

namespace korvix::walk {
namespace {

TEST(WalkInProcess, EveryStepLeavesTheDesktopAsTheEngineLaysItOut) {
    for (const std::string& failure : walk_seeds(WalkSettings::from_environment(25, 300), desk_in_process))
        ADD_FAILURE() << failure;
}

TEST(WalkInProcess, WalksThatOnceFailedHoldTogether) {
    const std::vector<KeptWalk> cases = {
        // A parked window's echo judged where the shown row had moved it.
        {"seed 1: a window back from display 2 to its row, shown again",
         {"display", "key ctrl+alt+cmd+3", "key ctrl+alt+shift+up", "key ctrl+alt+cmd+1"}},
        {"seed 1: layout focus, another row, the focused window sent to a third",
         {"key ctrl+alt+g", "key ctrl+alt+cmd+3", "key ctrl+alt+cmd+shift+7"}},
        // A size read on focus while the window left its parked corner.
        {"seed 3: the focused window of a hidden row sent to another",
         {"key ctrl+alt+4", "key ctrl+alt+cmd+7", "key ctrl+alt+minus", "request undo {}",
          "key ctrl+alt+cmd+shift+5"}},
        {"seed 1: a floating window sent to another row", {"key ctrl+alt+shift+f", "key ctrl+alt+cmd+shift+9"}},
        // Focus handed over to display 2: the window centred on the display it
        // left, and the display the key window went to not taken for the
        // active one (a row chosen on the display left behind).
        {"seed 1013: layout focus, a second display, focus and moves up",
         {"request toggle-focus {}", "display", "key ctrl+alt+1", "key ctrl+alt+shift+k", "key ctrl+alt+2",
          "key ctrl+alt+k"}},
        {"seed 1006: rows, axis flips and a window sent to display 2",
         {"key ctrl+alt+cmd+shift+7", "display", R"(request set-axis {"axis":"vertical"})",
          "key ctrl+alt+cmd+shift+9", R"(request set-axis {"axis":"horizontal"})", "key ctrl+alt+shift+up",
          "key ctrl+alt+n", "key ctrl+alt+cmd+shift+7"}},
        // A full-size window of a row hidden beside display 2 slid across it
        // on its way to the corner, and display 2 took it in.
        {"seed 1013: layout focus, a second display, focus on, an empty row",
         {"request toggle-focus {}", "display", "key ctrl+alt+right", "key ctrl+alt+cmd+7"}},
        {"seed 1019: layout focus in a row on display 2's side, grown, another row",
         {"display", "key ctrl+alt+cmd+shift+9", R"(request set-layout {"mode":"strip","slots":1})", "key ctrl+alt+g",
          "key ctrl+alt+shift+left", "key ctrl+alt+equal", "key ctrl+alt+cmd+2"}},
        // A window sent back to a row whose place for it had not changed stood
        // where the move sent it, in the gap under the menu bar.
        {"seed 1019: a window sent between the displays by moves up and down",
         {"display", "key ctrl+alt+cmd+6", "key ctrl+alt+shift+up", "key ctrl+alt+n", "key ctrl+alt+shift+up",
          "key ctrl+alt+shift+j"}},
        {"seed 1012: one slot, a row, a narrower window sent up and down",
         {"display", R"(request set-layout {"mode":"grid","slots":1})", "key ctrl+alt+cmd+shift+6",
          R"(request set-layout {"mode":"strip","slots":1})", "key ctrl+alt+minus", "key ctrl+alt+shift+k",
          "key ctrl+alt+shift+down", "key ctrl+alt+shift+up"}},
        // A stack sent to another row arrived as a group of tabs that were no
        // native tabs: both windows drawn in one frame.
        {"seed 10: a stack, its window sent to row 2", {"key ctrl+alt+s", "key ctrl+alt+cmd+shift+2"}},
        // A window sent to the next display: the columns it left overlapped, the
        // one placed while the strip still stood where it was held there by
        // the desktop's echo of that place.
        {"a window sent to a second display", {"display", R"(request set-layout {"mode":"strip","slots":1})", "key ctrl+alt+n"}},
        {"seed 1007: a window sent to display 2 and on to row 1",
         {"display", R"(request set-layout {"mode":"strip","slots":1})", "key ctrl+alt+n", "key ctrl+alt+h",
          "key ctrl+alt+k", "key ctrl+alt+cmd+8", "key ctrl+alt+shift+k", "key ctrl+alt+cmd+shift+1"}},
        {"seed 6: a window sent to display 2, then on to other rows",
         {"display", R"(request set-layout {"mode":"strip","slots":3})", "key ctrl+alt+n", "key ctrl+alt+up",
          "key ctrl+alt+k", "key ctrl+alt+cmd+shift+4", "key ctrl+alt+cmd+shift+1"}},
        {"seed 9: a desk of wide columns with a display on the left",
         {"display add 2560x1440 left", "desk #8,#7:tabs:1.22;#2:single;#0:single:1.56;#4,#12:single:0.32"}},
        // A new edge padding, desks and leaving a fixed layout: the focused
        // window left out of view, rows not shown at their old places.
        {"seed 23: a new edge padding", {R"(request configure {"edgePadding":25})"}},
        {"seed 7: a desk of four columns",
         {"desk #14:single:1.68;#4,#11;#4:single:1.99;#13,#4:tabs:0.18"}},
        {"seed 14: a desk arranged while the strip glides",
         {"close-gliding ctrl+alt+shift+h", "desk #13:tabs:1.02;#1:stack:0.42;#7:tabs:0.46"}},
        {"seed 16: columns, rows, a tab, a desk, back to the strip",
         {R"(request set-layout {"mode":"columns","slots":2})", "key ctrl+alt+cmd+7", "tab add #5", "key ctrl+alt+cmd+1",
          "key ctrl+alt+cmd+7", "desk #12:single:0.16", R"(request set-layout {"mode":"strip","slots":2})"}},
        // A window of a hidden row moved to another display's Space: left at that display's corner.
        {"seed 4: a parked window moved to the Space of a display beside",
         {"close #9", "key ctrl+alt+3", "display add 1280x800 right", "key ctrl+alt+cmd+5", "space move #9"}},
        // A window moved to a Space no display shows stayed in the row it left,
        // which placed it where its old Space shows; undo put it back there.
        {"seed 108: a parked window moved to a new Space", {"space create", "space move right-edge"}},
        {"seed 106: a window moved to the Space of a display unplugged",
         {"display add 1920x1080 right", "display remove", "space move #0"}},
        {"seed 108: a window moved to a new Space, then undo",
         {"space create", "key ctrl+alt+t", "space move right-edge", "request undo {}"}},
        // A desk took windows of another Space of the display into the row shown.
        {"seed 102: full screen, another row, a desk",
         {"full-screen focused on", "key ctrl+alt+cmd+7", "desk #7,#7:tabs:1.65;#9,#10:stack:1.3;#6,#1:single:1.71"}},
        // A window parked below display 1, its origin on no display, was sized
        // as if it stood on the display beside, whose edge took its sliver.
        {"seed 108: a display on the left, a new edge padding",
         {"key ctrl+alt+6", "display add 1920x1080 left", R"(request configure {"edgePadding":59})"}},
        // A window hidden while a new gap came was drawn with the old one once back.
        {"seed 102: an application hidden, a new gap, a window of it opened",
         {"hide @4", R"(request configure {"gap":27,"edgePadding":43,"newWindowWidth":0.87})",
          "open @4 891,307,496,304"}},
        // A window moved into another's full-screen Space stood there as a plain
        // window the engine could not place.
        {"seed 115: a window moved to a full-screen Space, another opened",
         {"full-screen #9 on", "space move #10", "open @4 1033,572,871,413"}},
        // With an empty Space shown, the focused window of the Space left behind
        // was taken into a row of the empty one (the desktop kept it on its own),
        // and a tab added to a window there became a column of the empty one.
        {"seed 107: a new Space shown, the focused window sent to another row",
         {"space create", "space switch", "key ctrl+alt+cmd+shift+6"}},
        {"seed 105: a new Space shown, a tab added to a window of the first",
         {"space create", "space switch", "tab add #12"}},
        // A column the display's right edge held short, carried a little into
        // view, was owed no size: its room was measured from the padding around
        // it, not from the window, and it stayed short of the display's edge.
        {"seed 102: new paddings, then the focused column narrowed",
         {"key ctrl+alt+6", R"(request configure {"gap":27,"edgePadding":43,"newWindowWidth":0.87})",
          R"(request resize {"ratio":0.38})"}},
        // A window made full screen stays behind a focused window elsewhere, and
        // a new window opens in the full-screen Space: a Mac brings the window
        // going full screen in front, and opens another on a desktop Space.
        {"seed 32: a window opened while another is full screen", {"full-screen #6 on", "open @1"}},
        {"seed 39: full screen, then the focused window sent to another row",
         {"full-screen #5 on", "key ctrl+alt+cmd+shift+6"}},
        // A vertical row's window taller than the display can hold it.
        {"seed 2: a window grown in a hidden row, then sent to a shown one",
         {"key ctrl+alt+cmd+shift+5", R"(request set-axis {"axis":"vertical"})", "request toggle-focus {}",
          "key ctrl+alt+cmd+3", "key ctrl+alt+equal", "key ctrl+alt+cmd+shift+1"}},
        {"seed 1016: vertical, display 2, a grid undone, the window sent on",
         {R"(request set-axis {"axis":"vertical"})", "display", "key ctrl+alt+shift+right", "key ctrl+alt+shift+k",
          R"(request resize {"ratio":1.07})", "key ctrl+alt+cmd+4", R"(request set-layout {"mode":"grid","slots":4})",
          "request undo {}", "key ctrl+alt+n"}},
        // A vertical strip's rows above the display drawn below the menu bar, over the row shown.
        {"seed 1: a column chosen, the axis made vertical",
         {"key ctrl+alt+4", R"(request set-axis {"axis":"vertical"})"}},
        // A window parked past the left edge drawn at a width the display once cut it to: no sliver shows.
        {"seed 2: the sixth column focused", {"key ctrl+alt+6"}},
        {"seed 18: the last column focused", {"key ctrl+alt+cmd+right"}},
        // A new gap, edge padding or width applied halfway: the rows not shown keep their old
        // places, the windows their old padding, the focused window left out of view.
        {"seed 6: a new gap", {R"(request configure {"gap":37})"}},
        {"seed 19: a new gap, edge padding and width", {R"(request configure {"gap":15,"edgePadding":3,"newWindowWidth":0.4})"}},
        // A native tab added to a window not focused becomes a column of its own, a sliver.
        {"seed 8: a tab added to a window", {"tab add #15"}},
        {"seed 11: a tab added after a pause", {"pause", "tab add #14"}},
        // A tab added to a window of a desktop Space while a full-screen Space
        // shows joins the full-screen Space's strip.
        {"seed 10: a tab added while a window is full screen", {"full-screen focused on", "tab add #15"}},
        {"seed 38: a tab added while another window is full screen", {"full-screen #15 on", "tab add #14"}},
        // The focused window moved to the Space of the display beside, whose
        // row shows in that frame: the first column there as in its old row,
        // left where the move put it, below that display's usable top.
        {"seed 4: a window of a hidden row resized and moved to a Space of the display beside",
         {"close #9", "key ctrl+alt+3", "display add 1280x800 right", "key ctrl+alt+cmd+shift+4",
          R"(request resize {"ratio":0.97})", "space move #9"}},
        // A window made wider than its display with a display on the left:
        // centred, it hung over onto that display, which took it into its
        // row; then its resize, staged from an origin on that display, was cut
        // to that display's size.
        {"seed 7: a display on the left, a window made wider than the display",
         {"key ctrl+alt+2", "display add 1440x900 left", R"(request resize {"ratio":1.86})"}},
        // A tab added to a window of a row not shown became a column of its own,
        // a sliver wide, in the row shown.
        {"seed 103: a tab added to a window of a row not shown", {"key ctrl+alt+cmd+8", "tab add #11"}},
        // A window opened while paused and minimised before the resume was put
        // in a column on the resume, and sized there while away.
        {"seed 104: a window opened while paused, minimised, then the resume",
         {"request pause {}", "open @0 342,556,563,625", "minimize focused", "request resume {}"}},
        // Centring the strip parks the focused first column: the strip stands centred.
        {"seed 101: the strip centred on the display", {R"(request center {"mode":"strip"})"}},
    };
    for (const std::string& failure : replay_kept_walks(cases, desk_in_process)) ADD_FAILURE() << failure;
}

// Walks that fail on faults not mended yet, shrunk: they join the cases above
// as their mends come. By hand, with --gtest_also_run_disabled_tests.
TEST(WalkInProcess, DISABLED_WalksThatStillFail) {
    const std::vector<KeptWalk> cases = {
        // Undo after layout focus in a grid, then Scroll and a stack.
        {"a grid of three, layout focus, undo, Scroll, stack",
         {R"(request set-layout {"mode":"grid","slots":3})", "key ctrl+alt+g", "request undo {}",
          R"(request set-layout {"mode":"strip","slots":3})", "key ctrl+alt+s"}},
        // A window the user moved and narrowed as it hung off the right edge: columns overlap.
        {"seed 5: a window hanging off the right edge moved and narrowed", {"drag right-edge -359,29,-132,170"}},
        // A user's resize taken as a column of the smallest width a display's edge left.
        {"seed 12: a window moved and narrowed by the user", {"drag #4 -267,124,-190,16"}},
        {"seed 20: a window narrowed and made shorter by the user", {"drag #1 13,22,-146,-189"}},
        {"seed 3: tabs added and an app hidden while paused",
         {"tab add #5", "request toggle-pause {}", "tab add #7", "hide @3", "request resume {}"}},
        // A user's resize after a fixed layout undone: a column of the smallest width.
        {"seed 15: columns undone, the focused window moved and narrowed",
         {"key ctrl+alt+cmd+6", R"(request set-layout {"mode":"columns","slots":4})", "request undo {}",
          "drag focused 96,-184,-42,-44"}},
    };
    for (const std::string& failure : replay_kept_walks(cases, desk_in_process)) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace korvix::walk
