// The seeded walk from outside (outside_walk.h): korvix-engine on korvix-sim in
// real time, the checks made on the desktop after every step once the engine
// rests. One seed walks 30 steps; it waits, disabled, for the faults it meets
// in its first steps to be mended (run it with --gtest_also_run_disabled_tests).
// By hand the walk takes the same settings as in process (KORVIX_WALK_STEPS,
// _SEEDS, _FIRST_SEED, _SHRINK, _LINES, _IGNORE, _TRACE).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/walk/outside_walk.h"

namespace korvix::e2e {
namespace {

namespace walk = korvix::walk;

TEST(OutsideWalk, DISABLED_EveryStepLeavesTheDesktopAsTheEngineLaysItOut) {
    for (const std::string& failure : walk::walk_seeds(walk::WalkSettings::from_environment(1, 30), desk_from_outside))
        ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace korvix::e2e
