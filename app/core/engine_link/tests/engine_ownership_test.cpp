/*
 * Runs the abandonment rule over a table of parents, with a stub in place of the check for a live
 * host.
 */
#include "app/core/engine_link/engine_ownership.h"

#include <gtest/gtest.h>

namespace korvix_app::engine_link {
namespace {

TEST(EngineOwnership, EngineIsAbandonedUnlessItsParentIsAnotherLiveHost) {
    const auto live = [](pid_t) { return true; };
    const auto dead = [](pid_t) { return false; };
    const pid_t own = 500;
    struct Case {
        std::optional<pid_t> parent;
        bool parentIsLiveHost;
        bool abandoned;
    };
    // With no parent, or with 0, 1 or our own 500, the engine is abandoned even where the stub
    // says live; only for 777 does the stub decide.
    const Case cases[] = {
        {std::nullopt, true, true}, {0, true, true}, {1, true, true}, {own, true, true},
        {2, true, false},           {777, true, false}, {777, false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EngineOwnership::isAbandoned(c.parent, own, c.parentIsLiveHost ? live : dead), c.abandoned)
            << c.parent.value_or(-99);
    }
}

}  // namespace
}  // namespace korvix_app::engine_link
