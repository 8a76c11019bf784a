// The seeded walk from outside (outside_walk.h): korvix-engine on korvix-sim in
// real time, the checks made on the desktop after every step once the engine
// rests. In the suite one seed walks 30 steps; by hand the walk takes the same
// settings as in process (KORVIX_WALK_STEPS, _SEEDS, _FIRST_SEED, _SHRINK,
// _CASE, _IGNORE, _TRACE).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/walk/outside_walk.h"

namespace korvix::e2e {
namespace {

namespace walk = korvix_engine::testing::walk;

TEST(OutsideWalk, EveryStepLeavesTheDesktopAsTheEngineLaysItOut) {
    for (const std::string& failure : walk::walk_seeds(walk::WalkSettings::from_environment(1, 30), desk_from_outside))
        ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace korvix::e2e
