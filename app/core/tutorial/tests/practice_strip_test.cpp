/*
 * Exercises the model behind the practice: a row of columns, each with its windows, width and tab
 * flag, and one focused window. The tests drive it through focus, move, resize, stack and tab
 * operations and read it back through its columns, its focus and its observation. These operations
 * act on the focused column, so the focus calls early in a test decide what later calls change.
 * The last test feeds the observations to TutorialProgress, which ties the model to the tutorial's
 * rules.
 */
#include "app/core/tutorial/practice_strip.h"

#include <gtest/gtest.h>

namespace korvix_app::tutorial {
namespace {

using Ids = std::vector<std::int64_t>;

// Reduces the strip to window ids per column, so comparisons cover order and grouping but not
// widths, tabs or column ids.
std::vector<Ids> windowsOf(const PracticeStrip& strip) {
    std::vector<Ids> out;
    for (const auto& column : strip.columns()) out.push_back(column.windows);
    return out;
}

TEST(PracticeStrip, ClampsItsSizeAndStartsAsHalfWidthColumns) {
    EXPECT_EQ(PracticeStrip(0).columns().size(), 2u);
    EXPECT_EQ(PracticeStrip(2).columns().size(), 2u);
    EXPECT_EQ(PracticeStrip(9).columns().size(), 5u);

    const PracticeStrip strip(3);
    EXPECT_EQ(windowsOf(strip), (std::vector<Ids>{{0}, {1}, {2}}));
    EXPECT_EQ(strip.windowCount(), 3);
    EXPECT_EQ(strip.focused(), 0);
    const TutorialObservation fresh = strip.observation();
    EXPECT_EQ(fresh.focusedWindowID, 0);
    EXPECT_EQ(fresh.order, (Ids{0, 1, 2}));
    // A length is the width share times 1000: 0.5 reads as 500, and 0.67 as 670 after a resize.
    EXPECT_EQ(fresh.lengths, (std::map<std::int64_t, double>{{0, 500}, {1, 500}, {2, 500}}));
    EXPECT_EQ(fresh.stackedGroups, 0);
    EXPECT_EQ(fresh.tabbedGroups, 0);

    EXPECT_EQ(PracticeStrip::name(0), "Code");
    // Names repeat, so window 5 shares the name of window 0.
    EXPECT_EQ(PracticeStrip::name(5), "Code");
    EXPECT_EQ(PracticeStrip::name(8), "Terminal");
}

TEST(PracticeStrip, FocusLandsOnAColumnsTopWindowInsideTheStrip) {
    PracticeStrip strip(3);
    strip.focusBy(-3);
    EXPECT_EQ(strip.focused(), 0);
    strip.focusBy(+1);
    EXPECT_EQ(strip.focused(), 1);
    strip.focusBy(+5);
    EXPECT_EQ(strip.focused(), 2) << "kept to the last column";
    strip.focusOn(7);
    EXPECT_EQ(strip.focused(), 2) << "no column holds window 7";

    // In a stack, a focus by 0 goes back to the column's top window.
    strip.stack();  // [0] [1, 2]
    EXPECT_EQ(strip.focused(), 2);
    EXPECT_EQ(strip.focusedColumn(), 1u);
    strip.focusBy(0);
    EXPECT_EQ(strip.focused(), 1);
    strip.focusBy(+1);
    EXPECT_EQ(strip.focused(), 1) << "the last column's top window again";
}

TEST(PracticeStrip, MovingSwapsColumnsAndStopsAtTheEnds) {
    PracticeStrip strip(4);
    strip.moveBy(-1);
    EXPECT_EQ(windowsOf(strip), (std::vector<Ids>{{0}, {1}, {2}, {3}}));
    strip.moveBy(+1);
    EXPECT_EQ(windowsOf(strip), (std::vector<Ids>{{1}, {0}, {2}, {3}}));
    EXPECT_EQ(strip.focusedColumn(), 1u) << "focus travels with its column";
    strip.moveBy(+2);  // an exchange with a distant column, not an insertion
    EXPECT_EQ(windowsOf(strip), (std::vector<Ids>{{1}, {3}, {2}, {0}}));
    strip.moveBy(+1);
    EXPECT_EQ(windowsOf(strip), (std::vector<Ids>{{1}, {3}, {2}, {0}}));
    EXPECT_EQ(strip.columns()[3].id, 0) << "a column keeps its identity";
}

TEST(PracticeStrip, ResizingStepsThroughThePresets) {
    struct Case {
        double width;
        std::int64_t delta;
        double expected;
    };
    // The results fit one rule: start at the first preset not below the width, step by delta, and
    // stop at either end. So 0.34 starts at 0.5 and +1 gives 0.67, while 0.1 starts at 0.33 and +1
    // gives 0.5. A small tolerance lets 0.3305 still count as 0.33. A width above the last preset,
    // such as 1.2, starts from 0.5.
    const Case cases[] = {
        {0.5, +1, 0.67},   {0.67, +1, 1.0}, {1.0, +1, 1.0}, {0.33, -1, 0.33}, {0.5, -1, 0.33},
        {0.3305, 0, 0.33}, {0.34, 0, 0.5},  {0.34, +1, 0.67}, {1.2, 0, 0.5},  {0.1, +1, 0.5},
        {0.5, +9, 1.0},    {1.0, -9, 0.33},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PracticeStrip::steppedWidth(c.width, c.delta), c.expected) << c.width << " by " << c.delta;

    PracticeStrip strip(3);
    strip.focusBy(+1);
    strip.resizeBy(+1);
    EXPECT_DOUBLE_EQ(strip.columns()[1].width, 0.67) << "only the focused column";
    EXPECT_DOUBLE_EQ(strip.columns()[0].width, 0.5);
    EXPECT_DOUBLE_EQ(strip.observation().lengths.at(1), 670);
}

TEST(PracticeStrip, StackingJoinsTheLeftNeighbourAndTheFirstJoinsTheSecond) {
    PracticeStrip first(3);
    // Window 0 has no left neighbour, so it goes into column 1, below the window already there.
    first.stack();
    EXPECT_EQ(windowsOf(first), (std::vector<Ids>{{1, 0}, {2}}));
    EXPECT_EQ(first.focused(), 0);
    EXPECT_EQ(first.columns()[0].id, 1) << "the receiving column keeps its identity";
    EXPECT_EQ(first.observation().stackedGroups, 1);

    PracticeStrip last(3);
    last.focusOn(2);
    last.stack();
    EXPECT_EQ(windowsOf(last), (std::vector<Ids>{{0}, {1, 2}}));

    PracticeStrip one(2);
    one.stack();
    // The first call has already joined both windows into one column. The copy records that state,
    // which the second call must leave equal.
    const PracticeStrip before = one;
    one.stack();
    EXPECT_EQ(one, before) << "a single column stays";
    EXPECT_EQ(one.columns().size(), 1u);
}

TEST(PracticeStrip, TabsNeedTwoWindowsAndToggle) {
    PracticeStrip strip(3);
    strip.toggleTabs();
    EXPECT_FALSE(strip.columns()[0].tabbed);
    // Joining windows 0 and 1 gives the focused column the second window that tabs need.
    strip.stack();
    strip.toggleTabs();
    EXPECT_TRUE(strip.columns()[0].tabbed);
    EXPECT_EQ(strip.observation().tabbedGroups, 1);
    strip.toggleTabs();
    EXPECT_EQ(strip.observation().tabbedGroups, 0);
}

TEST(PracticeStrip, EveryTutorialMoveCanBeMadeOnIt) {
    // The practice judges each try with the tutorial's rules: each operation,
    // in order, completes the move it stands for.
    PracticeStrip strip(3);
    TutorialProgress progress;
    EXPECT_FALSE(progress.observe(strip.observation()));
    strip.focusBy(+1);
    EXPECT_TRUE(progress.observe(strip.observation()));
    strip.moveBy(+1);
    EXPECT_TRUE(progress.observe(strip.observation()));
    strip.resizeBy(+1);
    EXPECT_TRUE(progress.observe(strip.observation())) << "one preset step exceeds the threshold";
    // The order is 0, 2, 1 by now, so window 1 joins window 2 on its left and the stack count
    // rises from 0 to 1.
    strip.stack();
    EXPECT_TRUE(progress.observe(strip.observation()));
    strip.toggleTabs();
    EXPECT_TRUE(progress.observe(strip.observation()));
    EXPECT_TRUE(progress.finished());
}

}  // namespace
}  // namespace korvix_app::tutorial
