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
    // Listed in strip order within each display; the second display's first.
    s.groups = std::vector<EngineState::Group>{group({5}, 2, 0, 300), group({1}, 1, 0, 600),
                                               group({3, 4}, 1, 800, 400, true), group({9}, 1, 50, 100),
                                               group({2, 6}, 1, 900, 10)};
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

    // A vertical strip measures heights; its order is still the listed one.
    s.axis = "vertical";
    (*s.groups)[1].frame = {0, 500, 600, 200};
    EXPECT_EQ(Obs::make(s).order, o.order);
    EXPECT_EQ(Obs::make(s).lengths.at(1), 200);

    EXPECT_EQ(Obs::make(EngineState{}), Obs{});
}

// A horizontal strip on a display 1440 points wide, scrolled `offset` points
// along, laid out as the engine does: a column wholly off one side is parked
// there as a 5-point sliver. Off the left side the sliver is the column's
// right edge, so a wider column lies further left; off the right side every
// parked column starts at one x.
struct ParkedStrip {
    struct Column {
        std::int64_t window;
        double width;
    };
    std::vector<Column> columns;
    double offset = 0;
    std::int64_t focused = 0;

    EngineState state() const {
        constexpr double displayWidth = 1440, sliver = 5;
        EngineState s;
        s.axis = "horizontal";
        s.groups.emplace();
        double along = -offset;
        for (const Column& c : columns) {
            double x = along;
            if (along + c.width <= 0) x = sliver - c.width;
            if (along >= displayWidth) x = displayWidth - sliver;
            EngineState::Group g;
            g.windowIds = {c.window};
            g.displayId = 1;
            g.frame = {x, 0, c.width, 900};
            s.groups->push_back(g);
            EngineState::ManagedWindow w;
            w.id = c.window;
            w.focused = c.window == focused;
            s.windows.push_back(w);
            along += c.width;
        }
        return s;
    }
    Obs observed() const { return Obs::make(state()); }
};

TEST(TutorialObservation, ColumnsParkedAtEitherEdgeKeepTheirPlaceInTheStrip) {
    // Two columns parked off the left edge (the wider one further left), two in
    // view, two parked off the right edge at one x.
    const ParkedStrip strip{{{1, 600}, {2, 800}, {3, 720}, {4, 720}, {5, 900}, {6, 500}}, 1400, 3};
    const Obs o = strip.observed();
    EXPECT_EQ(o.order, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(o.lengths.at(2), 800);
    EXPECT_EQ(o.lengths.at(5), 900);
    EXPECT_EQ(o.focusedWindowID, 3);
}

// The moves made with the keys on a strip whose columns park at both edges as
// the view follows the focus: each move counts on the press that makes it,
// and a press that only moves the focus counts for nothing else.
TEST(TutorialProgress, EachMoveCountsOnThePressThatMakesItWhileColumnsPark) {
    TutorialProgress p;
    ParkedStrip strip{{{1, 600}, {2, 800}, {3, 720}, {4, 720}, {5, 900}, {6, 500}}, 1400, 3};
    EXPECT_FALSE(p.observe(strip.observed()));  // the baseline

    // Focus right: the view follows and the third column parks on the left.
    strip.focused = 4;
    strip.offset = 2120;
    EXPECT_TRUE(p.observe(strip.observed())) << "the first focus move counts";
    ASSERT_EQ(p.current(), TutorialMove::move);

    // Focus left three times, the view following: no window moved.
    for (const auto& [focused, offset] : {std::pair{3, 1400.0}, std::pair{2, 600.0}, std::pair{1, 0.0}}) {
        strip.focused = focused;
        strip.offset = offset;
        EXPECT_FALSE(p.observe(strip.observed())) << "focus on " << focused;
    }
    ASSERT_EQ(p.current(), TutorialMove::move);
    // Move the focused window right, past its neighbour.
    std::swap(strip.columns[0], strip.columns[1]);
    strip.offset = 800;
    EXPECT_TRUE(p.observe(strip.observed()));
    ASSERT_EQ(p.current(), TutorialMove::resize);

    // Grow the focused window by a tenth of the display: the first press
    // counts, though its wider column now lies further left once parked.
    strip.focused = 3;
    strip.offset = 2120;
    EXPECT_FALSE(p.observe(strip.observed())) << "only the focus and the view moved";
    strip.columns[2].width = 864;
    strip.offset = 2264;
    EXPECT_TRUE(p.observe(strip.observed())) << "one press of grow";
    EXPECT_EQ(p.current(), TutorialMove::stack);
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

TEST(TutorialProgress, AReorderingBlocksTheFocusMoveUntilTheOrderIsBack) {
    TutorialProgress p;
    EXPECT_FALSE(p.observe(obs({1, 2, 3}, 1)));
    EXPECT_FALSE(p.observe(obs({2, 1, 3}, 1)));
    EXPECT_FALSE(p.observe(obs({2, 1, 3}, 2))) << "judged against the baseline's order";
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
