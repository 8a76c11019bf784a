// Long sessions of mixed commands on the default world (session_walk.h): a
// bounded walk, and the walks that once failed, kept by the seed they came
// from and shrunk to the steps that still failed.
//
// In the suite one seed walks 100 steps: a step costs a dozen frames of the
// whole engine, and the sanitizers make each several times dearer.
// By hand: KORVIX_WALK_STEPS steps (default 100) for each of KORVIX_WALK_SEEDS
// seeds (default 1) from KORVIX_WALK_FIRST_SEED on (default 1); with
// KORVIX_WALK_SHRINK set, a failing walk is shrunk to the fewest steps that
// still fail the same way, printed as lines a regression case can take;
// KORVIX_WALK_CASE runs only the regression cases whose name holds its text.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tests/desktop/engine/session_walk.h"

namespace korvix_engine::testing::walk {
namespace {

std::uint64_t walk_setting(const char* name, std::uint64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(SessionWalk, MixedCommandsKeepEveryColumnUsableEveryWindowInOnePlaceAndTheFocusInView) {
    const std::uint64_t first = walk_setting("KORVIX_WALK_FIRST_SEED", 1);
    const std::uint64_t seeds = walk_setting("KORVIX_WALK_SEEDS", 1);
    const std::uint64_t count = walk_setting("KORVIX_WALK_STEPS", 100);
    for (std::uint64_t seed = first; seed < first + seeds; ++seed) {
        const std::vector<Step> steps = draw_steps(seed, count);
        const WalkOutcome outcome = run_walk(steps);
        EXPECT_FALSE(outcome.failed_at) << failure_report(seed, steps, outcome);
        if (outcome.failed_at && std::getenv("KORVIX_WALK_SHRINK")) {
            std::string lines = "the fewest steps found that fail the same way:";
            for (const Step& step : shrink_failure(steps, outcome)) lines += "\n  R\"(" + describe(step) + ")\",";
            ADD_FAILURE() << lines;
        }
        std::cerr << "seed " << seed << ": " << outcome.steps_run << " steps, " << outcome.frames_run << " frames\n";
    }
}

// Each case: a walk that failed, by the seed it was drawn from, shrunk.
struct FailedWalk {
    const char* name;
    std::vector<const char*> steps;
};

TEST(SessionWalk, WalksThatOnceFailedHoldTogether) {
    const FailedWalk cases[] = {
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
        // Undo after layout focus in a grid, then Scroll and a stack.
        {"a grid of three, layout focus, undo, Scroll, stack",
         {R"(request set-layout {"mode":"grid","slots":3})", "key ctrl+alt+g", "request undo {}",
          R"(request set-layout {"mode":"strip","slots":3})", "key ctrl+alt+s"}},
        // Focus handed over to display 2: the window centred on the display it
        // left, and the display the key window went to not taken for the
        // active one (a row chosen on the display left behind).
        {"seed 1013: layout focus, a second display, focus and moves up",
         {"request toggle-focus {}", "display", "key ctrl+alt+1", "key ctrl+alt+shift+k", "key ctrl+alt+2",
          "key ctrl+alt+k"}},
        {"seed 1007: a window sent to display 2 and on to row 1",
         {"display", R"(request set-layout {"mode":"strip","slots":1})", "key ctrl+alt+n", "key ctrl+alt+h",
          "key ctrl+alt+k", "key ctrl+alt+cmd+8", "key ctrl+alt+shift+k", "key ctrl+alt+cmd+shift+1"}},
        {"seed 6: a window sent to display 2, then on to other rows",
         {"display", R"(request set-layout {"mode":"strip","slots":3})", "key ctrl+alt+n", "key ctrl+alt+up",
          "key ctrl+alt+k", "key ctrl+alt+cmd+shift+4", "key ctrl+alt+cmd+shift+1"}},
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
        // A vertical row's window taller than the display can hold it.
        {"seed 2: a window grown in a hidden row, then sent to a shown one",
         {"key ctrl+alt+cmd+shift+5", R"(request set-axis {"axis":"vertical"})", "request toggle-focus {}",
          "key ctrl+alt+cmd+3", "key ctrl+alt+equal", "key ctrl+alt+cmd+shift+1"}},
        {"seed 1016: vertical, display 2, a grid undone, the window sent on",
         {R"(request set-axis {"axis":"vertical"})", "display", "key ctrl+alt+shift+right", "key ctrl+alt+shift+k",
          R"(request resize {"ratio":1.07})", "key ctrl+alt+cmd+4", R"(request set-layout {"mode":"grid","slots":4})",
          "request undo {}", "key ctrl+alt+n"}},
    };
    for (const FailedWalk& c : cases) {
        if (const char* only = std::getenv("KORVIX_WALK_CASE"); only && std::string(c.name).find(only) == std::string::npos) continue;
        std::vector<Step> steps;
        for (const char* line : c.steps) steps.push_back(parse_step(line));
        const WalkOutcome outcome = run_walk(steps);
        EXPECT_FALSE(outcome.failed_at) << c.name << ": " << failure_report(0, steps, outcome);
    }
}

}  // namespace
}  // namespace korvix_engine::testing::walk
