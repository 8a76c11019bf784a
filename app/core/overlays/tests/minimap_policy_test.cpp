/*
 * Pins down when the minimap shows and when it takes clicks, given the mode and the time of the
 * last navigation. The current time is passed in as a fixed value, so the cases neither wait nor
 * depend on a real clock.
 */
#include "app/core/overlays/minimap_policy.h"

#include <gtest/gtest.h>

#include <chrono>

namespace korvix_app::overlays {
namespace {

using namespace std::chrono_literals;
using settings::MinimapMode;

TEST(MinimapPolicy, VisibilityByModeAndTimeSinceTheLastNavigation) {
    const runtime::SteadyTime now{100s};
    struct Case {
        MinimapMode mode;
        std::optional<runtime::SteadyTime> lastNavigation;
        bool visible;
    };
    // The rows at 1599 and 1600 ms fix the limit: the map is still shown just before 1600 ms and
    // gone at exactly that age.
    const Case cases[] = {
        {MinimapMode::always, std::nullopt, true},
        {MinimapMode::always, now - 1h, true},
        {MinimapMode::navigating, now - 1500ms, true},
        {MinimapMode::navigating, now - 1599ms, true},
        {MinimapMode::navigating, now - 1600ms, false},
        {MinimapMode::navigating, now - 10s, false},
        {MinimapMode::navigating, now + 5s, true},  // a navigation after now counts as just made
        {MinimapMode::navigating, std::nullopt, false},
        {MinimapMode::off, now, false},
        {MinimapMode::off, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // A failure prints the mode and the seconds since the navigation, with -1 for none; the
        // navigation after now prints -5.
        EXPECT_EQ(MinimapPolicy::isVisible(c.mode, c.lastNavigation, now), c.visible)
            << static_cast<int>(c.mode) << " "
            << (c.lastNavigation ? std::chrono::duration<double>(now - *c.lastNavigation).count() : -1.0);
    }
}

TEST(MinimapPolicy, OnlyTheOffModeRefusesClicks) {
    EXPECT_TRUE(MinimapPolicy::acceptsClicks(MinimapMode::always));
    EXPECT_TRUE(MinimapPolicy::acceptsClicks(MinimapMode::navigating));
    EXPECT_FALSE(MinimapPolicy::acceptsClicks(MinimapMode::off));
}

}  // namespace
}  // namespace korvix_app::overlays
