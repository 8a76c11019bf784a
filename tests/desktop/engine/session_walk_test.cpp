// Long sessions of mixed commands on the default world (session_walk.h): a
// bounded walk, and the walks that once failed, kept by the seed they came
// from and shrunk to the steps that still failed.
//
// In the suite one seed walks 250 steps, a fraction of what this program's
// other tests cost under the sanitizers.
// By hand: KORVIX_WALK_STEPS steps (default 250) for each of KORVIX_WALK_SEEDS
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
    const std::uint64_t count = walk_setting("KORVIX_WALK_STEPS", 250);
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
        // A size read on focus while the window left its parked corner.
        {"seed 3: the focused window of a hidden row sent to another",
         {"key ctrl+alt+4", "key ctrl+alt+cmd+7", "key ctrl+alt+minus", "request undo {}",
          "key ctrl+alt+cmd+shift+5"}},
        {"seed 1: a floating window sent to another row", {"key ctrl+alt+shift+f", "key ctrl+alt+cmd+shift+9"}},
        // Undo after layout focus in a grid, then Scroll and a stack.
        {"a grid of three, layout focus, undo, Scroll, stack",
         {R"(request set-layout {"mode":"grid","slots":3})", "key ctrl+alt+f", "request undo {}",
          R"(request set-layout {"mode":"strip","slots":3})", "key ctrl+alt+s"}},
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
