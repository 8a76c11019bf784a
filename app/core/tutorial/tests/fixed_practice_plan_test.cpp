/*
 * Checks what the fixed layouts' practice shows for a given desk: slot frames, which slots are
 * drawn, which controls act and a window's symbol. The frames come back as fractions of the screen
 * and are scaled to points before comparing. The other tests drive a PracticeFixedLayout through
 * its own operations and read the plan from its state.
 */
#include "app/core/tutorial/fixed_practice_plan.h"

#include <gtest/gtest.h>

namespace korvix_app::tutorial {
namespace {

using geometry::Rect;
using settings::LayoutMode;
using Controls = FixedPracticePlan::Controls;

// In reference points (1512 x 945), so the expectations read as the layout's numbers.
Rect inPoints(const Rect& unit) { return {unit.x * 1512, unit.y * 945, unit.width * 1512, unit.height * 945}; }

void expectNear(const Rect& a, const Rect& b) {
    // Scaling to fractions and back rounds, so exact equality would be too strict.
    EXPECT_NEAR(a.x, b.x, 1e-6);
    EXPECT_NEAR(a.y, b.y, 1e-6);
    EXPECT_NEAR(a.width, b.width, 1e-6);
    EXPECT_NEAR(a.height, b.height, 1e-6);
}

TEST(FixedPracticePlan, SlotsStandInTheModesArrangementOfTheSlotsShown) {
    const double half = (1512 - 24 - 12) / 2.0;  // 738
    const double row = (945 - 24 - 12) / 2.0;    // 454.5
    auto grid3 = FixedPracticePlan::frames(LayoutMode::grid, 3);
    ASSERT_EQ(grid3.size(), 3u);
    // With three slots the first takes the full height: 945 - 24 = 921.
    expectNear(inPoints(grid3[0]), {12, 12, half, 921});
    expectNear(inPoints(grid3[1]), {12 + half + 12, 12, half, row});
    expectNear(inPoints(grid3[2]), {12 + half + 12, 12 + row + 12, half, row});

    auto grid4 = FixedPracticePlan::frames(LayoutMode::grid, 4);
    expectNear(inPoints(grid4[3]), {12 + half + 12, 12 + row + 12, half, row});

    auto columns4 = FixedPracticePlan::frames(LayoutMode::columns, 4);
    // Two 12 point edges and three 12 point gaps leave 1452, so each column is 363 wide.
    const double width = (1512 - 24 - 36) / 4.0;
    for (std::size_t j = 0; j < 4; ++j) expectNear(inPoints(columns4[j]), {12 + double(j) * (width + 12), 12, width, 921});

    auto none = FixedPracticePlan::frames(LayoutMode::grid, 0);
    ASSERT_EQ(none.size(), 1u) << "at least one slot";
    expectNear(inPoints(none[0]), {12, 12, 1488, 921});
}

TEST(FixedPracticePlan, LayoutFocusShowsTheFocusedWindowAlone) {
    // Windows 2 and 3 find both slots taken and join slot 0, where lastSlot_ starts.
    PracticeFixedLayout desk(4, 2);  // [0, 2, 3] [1]
    EXPECT_EQ(FixedPracticePlan::shown(desk), desk.slots());
    desk.select(3);
    desk.toggleFocus();
    const auto alone = FixedPracticePlan::shown(desk);
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_EQ(alone[0].windows, (std::vector<std::int64_t>{3}));
    EXPECT_EQ(alone[0].selected, 3);
}

TEST(FixedPracticePlan, ButtonsActOnlyWhereTheirOperationWouldDoSomething) {
    PracticeFixedLayout desk(4, 4);
    EXPECT_EQ(FixedPracticePlan::controls(desk), (Controls{true, true, true, true, false}));
    desk.toggleFocus();
    EXPECT_TRUE(FixedPracticePlan::controls(desk).focusExpanded);
    // Brings the count from four to maximumWindows, where the first flag turns off.
    for (int i = 0; i < 4; ++i) desk.open();
    EXPECT_EQ(FixedPracticePlan::controls(desk), (Controls{false, true, true, true, true})) << "eight windows";

    // A single slot has no other slot to go to, even with a window focused.
    PracticeFixedLayout one(1, 1);
    EXPECT_FALSE(FixedPracticePlan::controls(one).focusNext);
    one.close();
    EXPECT_EQ(FixedPracticePlan::controls(one), (Controls{true, false, false, false, false}));

    EXPECT_EQ(FixedPracticePlan::symbol(5), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(FixedPracticePlan::symbol(3), "terminal");
}

}  // namespace
}  // namespace korvix_app::tutorial
