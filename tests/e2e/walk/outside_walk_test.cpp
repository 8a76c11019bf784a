// The seeded walk from outside (outside_walk.h): korvix-engine on korvix-sim in
// real time, the checks made on the desktop after every step once the engine
// rests. In the suite seed 25 walks 100 steps (about a minute), all of which
// hold today; the walk in process keeps the seeds that fail sooner as shrunk
// cases.
// By hand the walk takes the same settings as in process (KORVIX_WALK_STEPS,
// _SEEDS, _FIRST_SEED, _SHRINK, _LINES, _IGNORE, _TRACE).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/walk/outside_walk.h"

namespace korvix::e2e {
namespace {

namespace walk = korvix::walk;

TEST(OutsideWalk, EveryStepLeavesTheDesktopAsTheEngineLaysItOut) {
    for (const std::string& failure : walk::walk_seeds(walk::WalkSettings::from_environment(25, 100), desk_from_outside))
        ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace korvix::e2e
