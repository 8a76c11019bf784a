/*
 * Steps the strip demo through one run and checks what allows or stops it.
 */
#include "app/core/onboarding/strip_demo_autoplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvix_app::onboarding {
namespace {

TEST(StripDemoAutoplay, ARunWalksToTheEndAndBackTurningOnlyAtTheEnds) {
    StripDemoAutoplay demo;
    std::vector<std::int64_t> visited;
    for (int i = 0; i < StripDemoAutoplay::movesPerRun; ++i) {
        demo.advance();
        visited.push_back(demo.focused);
    }
    // From column 2 the ten moves are three up to 5, five down to 0 and two up again, so a run
    // ends on the column it began with.
    EXPECT_EQ(visited, (std::vector<std::int64_t>{3, 4, 5, 4, 3, 2, 1, 0, 1, 2}));
    EXPECT_TRUE(demo.forward) << "the next run goes on the same way";
    demo.advance();
    EXPECT_EQ(demo.focused, 3);
}

TEST(StripDemoAutoplay, PlaysOnlyWhenEverythingAllowsAndNeverAgainAfterAClick) {
    StripDemoAutoplay demo;
    EXPECT_TRUE(demo.plays(true, false, true));
    EXPECT_FALSE(demo.plays(false, false, true));
    EXPECT_FALSE(demo.plays(true, true, true));
    EXPECT_FALSE(demo.plays(true, false, false));
    // The click sets touched, which overrules the conditions that allowed play above.
    demo.select(5);
    EXPECT_EQ(demo.focused, 5);
    EXPECT_FALSE(demo.plays(true, false, true));
}

}  // namespace
}  // namespace korvix_app::onboarding
