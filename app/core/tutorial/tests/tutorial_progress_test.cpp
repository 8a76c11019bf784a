#include "app/core/tutorial/tutorial_progress.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::tutorial {
namespace {

using engine_link::EngineState;
using Obs = TutorialObservation;

Obs obs(std::vector<std::int64_t> order, std::optional<std::int64_t> focused = std::nullopt, double length = 500,
        std::int64_t stacked = 0, std::int64_t tabbed = 0) {
    Obs o;
    o.focusedWindowID = focused;
    for (std::int64_t id : order) o.lengths[id] = length;
    o.order = std::move(order);
    o.stackedGroups = stacked;
    o.tabbedGroups = tabbed;
    return o;
}

TEST(TutorialMove, TitlesAndActionsInOrder) {
    EXPECT_EQ(title(TutorialMove::focus), "Focus a neighbor");
    EXPECT_EQ(action(TutorialMove::tabs), "toggle-tabs");
    EXPECT_EQ(tutorialMove(3), TutorialMove::stack);
    EXPECT_EQ(tutorialMove(5), std::nullopt);
    EXPECT_EQ(allTutorialMoves.back(), TutorialMove::tabs);
}

TEST(TutorialObservation, ReadsTheVisibleColumnsOfEveryDisplay) {
    EngineState s;
    s.axis = "horizontal";
    auto group = [](std::vector<std::int64_t> ids, std::int64_t display, double x, double width, bool tabbed = false) {
        EngineState::Group g;
        g.windowIds = std::move(ids);
        g.displayId = display;
        g.frame = {x, 0, width, 900};
        g.tabbed = tabbed;
        return g;
    };
    s.groups = std::vector<EngineState::Group>{group({5}, 2, 0, 300), group({3, 4}, 1, 800, 400, true),
                                               group({1}, 1, 0, 600), group({9}, 1, 50, 100), group({2, 6}, 1, 900, 10)};
    (*s.groups)[3].visible = false;
    EngineState::ManagedWindow w;
    w.id = 4;
    w.focused = true;
    s.windows = {EngineState::ManagedWindow{}, w};
    s.focusWindowId = 1;  // not used

    const Obs o = Obs::make(s);
    EXPECT_EQ(o.order, (std::vector<std::int64_t>{1, 3, 4, 2, 6, 5}));
    EXPECT_EQ(o.lengths.at(3), 400);
    EXPECT_EQ(o.lengths.at(5), 300);
    EXPECT_FALSE(o.lengths.contains(9));
    EXPECT_EQ(o.focusedWindowID, 4);
    EXPECT_EQ(o.stackedGroups, 2);
    EXPECT_EQ(o.tabbedGroups, 1);

    // A vertical strip sorts by y and measures heights.
    s.axis = "vertical";
    (*s.groups)[2].frame = {0, 500, 600, 200};
    EXPECT_EQ(Obs::make(s).order.front(), 3);
    EXPECT_EQ(Obs::make(s).lengths.at(1), 200);

    EXPECT_EQ(Obs::make(EngineState{}), Obs{});
}

TEST(TutorialProgress, CompletionRulesOfEachMove) {
    using M = TutorialMove;
    struct Case {
        M move;
        Obs old, now;
        bool completes;
    };
    const Case cases[] = {
        {M::focus, obs({1, 2}, 1), obs({1, 2}, 2), true},
        {M::focus, obs({1, 2}, 1), obs({1, 2}, std::nullopt), true},
        {M::focus, obs({1, 2}, std::nullopt), obs({1, 2}, 2), false},
        {M::focus, obs({1, 2}, 1), obs({2, 1}, 2), false},  // reordered
        {M::focus, obs({1, 2}, 1), obs({1, 2, 3}, 2), false},
        {M::move, obs({1, 2}), obs({2, 1}), true},
        {M::move, obs({1, 2}), obs({1, 2}), false},
        {M::move, obs({}), obs({}), false},
        {M::resize, obs({1, 2}, 1, 500), obs({1, 2}, 1, 523.9), false},
        {M::resize, obs({1, 2}, 1, 500), obs({1, 2}, 1, 524.0), true},
        {M::resize, obs({1, 2}, 1, 500), obs({1, 2}, 1, 476.0), true},
        {M::resize, obs({1, 2}, 1, 500), obs({2, 1}, 1, 600), false},
        {M::stack, obs({1, 2}), obs({1, 2, 3}, std::nullopt, 500, 1), true},
        {M::stack, obs({1, 2}, std::nullopt, 500, 1), obs({1, 2}, std::nullopt, 500, 1), false},
        {M::tabs, obs({1, 2}, std::nullopt, 500, 1, 0), obs({1}, std::nullopt, 500, 1, 1), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TutorialProgress::completes(c.move, c.old, c.now), c.completes) << static_cast<int>(c.move);
}

TEST(TutorialProgress, JudgesFromTheBaseline) {
    TutorialProgress p;
    EXPECT_EQ(p.current(), TutorialMove::focus);
    EXPECT_FALSE(p.observe(obs({1, 2}, 1)));  // the first snapshot sets the baseline only
    EXPECT_FALSE(p.observe(obs({2, 1}, 2)));  // reordered: no focus move
    EXPECT_FALSE(p.observe(obs({1, 2, 3}, 1)));  // a new window: new baseline
    EXPECT_TRUE(p.observe(obs({1, 2, 3}, 3)));
    EXPECT_EQ(p.current(), TutorialMove::move);
    EXPECT_TRUE(p.observe(obs({2, 1, 3}, 3)));

    // Two growths of 12 complete the resize: both are measured from the same baseline.
    EXPECT_FALSE(p.observe(obs({2, 1, 3}, 3, 512)));
    EXPECT_TRUE(p.observe(obs({2, 1, 3}, 3, 524)));

    // A window opening while stacking completes it when the count went up too.
    EXPECT_TRUE(p.observe(obs({2, 1, 3, 4}, 3, 524, 1)));
    EXPECT_FALSE(p.observe(obs({2, 1, 3, 4}, 3, 524, 1, 0)));
    EXPECT_TRUE(p.observe(obs({2, 1, 3, 4}, 3, 524, 1, 1)));
    EXPECT_TRUE(p.finished());
    EXPECT_EQ(p.completedCount(), 5);
    EXPECT_EQ(p.current(), std::nullopt);
    EXPECT_FALSE(p.observe(obs({1})));

    p.restart();
    EXPECT_EQ(p, TutorialProgress{});
    EXPECT_FALSE(p.observe(obs({1, 2}, 1, 500, 3)));
    p.skip();
    EXPECT_FALSE(p.observe(obs({1, 2}, 2)));
    EXPECT_FALSE(p.finished());
    EXPECT_EQ(p.current(), std::nullopt);
    EXPECT_EQ(p.completedCount(), 0);
    EXPECT_FALSE(p.needsMoreWindows(obs({})));
}

TEST(TutorialProgress, ABaselineWithoutAFocusedWindowWaitsForOneBeforeJudgingTheFocusMove) {
    // The tutorial starts while Korvix's own window is in front: no managed window has the focus.
    TutorialProgress p;
    EXPECT_FALSE(p.observe(obs({1, 2, 3})));
    EXPECT_FALSE(p.observe(obs({1, 2, 3}, 2))) << "the first focused window is no move yet";
    EXPECT_TRUE(p.observe(obs({1, 2, 3}, 3)));
    EXPECT_EQ(p.current(), TutorialMove::move);
}

TEST(TutorialProgress, TheFocusMoveIsJudgedFromTheOrderTheStripSettledInto) {
    // The first state lists three columns parked at one screen edge in another order.
    TutorialProgress p;
    EXPECT_FALSE(p.observe(obs({1, 3, 2}, 1)));
    EXPECT_FALSE(p.observe(obs({1, 2, 3}, 1))) << "the settled order starts the move anew";
    EXPECT_TRUE(p.observe(obs({1, 2, 3}, 2)));
}

// The progress after the first `completed` moves were made.
TutorialProgress progressAt(std::size_t completed) {
    const Obs steps[] = {obs({1, 2}, 1),           obs({1, 2}, 2),         obs({2, 1}, 2),
                         obs({2, 1}, 2, 900),      obs({2, 1}, 2, 900, 1), obs({2, 1}, 2, 900, 1, 1)};
    TutorialProgress p;
    for (std::size_t k = 0; k <= completed; ++k) p.observe(steps[k]);
    return p;
}

TEST(TutorialProgress, AsksForMoreWindowsWhenAMoveCannotBeMade) {
    // Focus, move and stack need two windows; resize and tabs one.
    const bool oneIsTooFew[] = {true, true, false, true, false};
    for (std::size_t i = 0; i < 5; ++i) {
        const TutorialProgress p = progressAt(i);
        ASSERT_EQ(p.currentIndex(), static_cast<std::int64_t>(i));
        EXPECT_EQ(p.needsMoreWindows(obs({1})), oneIsTooFew[i]) << i;
        EXPECT_TRUE(p.needsMoreWindows(obs({}))) << i;
        EXPECT_FALSE(p.needsMoreWindows(obs({1, 2}))) << i;
    }
    EXPECT_FALSE(progressAt(5).needsMoreWindows(obs({})));  // finished
}

}  // namespace
}  // namespace korvix_app::tutorial
