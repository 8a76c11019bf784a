/*
 * Checks how an engine state becomes an observation: which columns are kept, how they are ordered,
 * and which side of the frame is the length.
 */
#include "app/core/tutorial/tutorial_observation.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::tutorial {
namespace {

using namespace engine_link::testing;

TEST(TutorialObservation, VisibleColumnsByDisplayThenPositionAlongTheAxis) {
    auto stack = column("s", {3, 4}, 0, 300);
    stack.tabbed = true;
    auto otherDisplay = column("d", {5}, -500, 200);
    otherDisplay.displayId = 2;
    auto hidden = column("h", {6}, 100);
    hidden.visible = false;
    // The groups are listed out of order on purpose. Display is compared before position, so
    // window 5 comes last despite its x of -500, and the hidden column's window 6 is left out.
    auto state = running({window(1), window(2, "A", "a", true), window(3), window(4), window(5), window(6)},
                         std::vector{column("b", {2}, 900, 450), otherDisplay, column("a", {1}, 300, 600), stack, hidden});
    auto observation = TutorialObservation::of(state);
    EXPECT_EQ(observation.order, (std::vector<std::int64_t>{3, 4, 1, 2, 5}));
    EXPECT_EQ(observation.lengths.at(2), 450);
    EXPECT_EQ(observation.lengths.at(4), 300);
    EXPECT_EQ(observation.focusedWindowID, 2);
    EXPECT_EQ(observation.stackedGroups, 1);
    EXPECT_EQ(observation.tabbedGroups, 1);

    // On this axis y and height count: column b, at y = -10, comes first.
    state.axis = "vertical";
    (*state.groups)[0].frame.y = -10;
    auto vertical = TutorialObservation::of(state);
    EXPECT_EQ(vertical.order.front(), 2);
    EXPECT_EQ(vertical.lengths.at(2), 800);
}

}  // namespace
}  // namespace korvix_app::tutorial
