/*
 * Plays the practice card's flow without any interface. Each press performs an action on the strip
 * and hands the resulting observation to the progress, whose current move decides which buttons
 * come back enabled or highlighted. The tests compare the buttons as a short string, first through
 * the five moves in order, then with the practice finished so that each button's own condition
 * shows alone. The last test covers titles, symbols and the coaching line in both directions.
 */
#include "app/core/tutorial/practice_card_plan.h"

#include <gtest/gtest.h>

namespace korvix_app::tutorial {
namespace {

using Action = PracticeCardPlan::Action;

// "E" for enabled, "H" for highlighted (which is also enabled), "-" for neither,
// in the buttons' order: previous, next, move, wider, narrower, stack, tabs.
std::string states(const PracticeStrip& strip, const TutorialProgress& progress, bool vertical = false) {
    std::string out;
    for (const auto& b : PracticeCardPlan::buttons(strip, progress, vertical))
        out += b.highlighted ? 'H' : b.enabled ? 'E' : '-';
    return out;
}

// Presses a button the way the card does: the action, then the observation.
void press(Action action, PracticeStrip& strip, TutorialProgress& progress) {
    PracticeCardPlan::perform(action, strip);
    // perform is given the strip alone; without this call the progress would not learn of the
    // press.
    progress.observe(strip.observation());
}

TEST(PracticeCardPlan, OnlyTheCurrentMovesButtonsActWhileThePracticeRuns) {
    PracticeStrip strip(3);
    TutorialProgress progress;
    // The untouched strip is observed first and completes nothing.
    progress.observe(strip.observation());
    EXPECT_EQ(states(strip, progress), "-H-----") << "a fresh card: only Focus next";

    press(Action::focusNext, strip, progress);
    EXPECT_EQ(progress.current(), TutorialMove::move);
    // Focus is in the middle of three columns, so both focus buttons act.
    EXPECT_EQ(states(strip, progress), "EEH----");

    // Moving the focus meanwhile neither completes nor spoils the move.
    press(Action::focusNext, strip, progress);
    EXPECT_EQ(progress.current(), TutorialMove::move);
    press(Action::moveWindow, strip, progress);  // the last column swaps with the previous one
    EXPECT_EQ(strip.columns()[1].windows, (std::vector<std::int64_t>{2}));
    EXPECT_EQ(progress.current(), TutorialMove::resize);
    EXPECT_EQ(states(strip, progress), "EE-HH--") << "0.5 can grow and shrink";

    press(Action::wider, strip, progress);
    EXPECT_EQ(progress.current(), TutorialMove::stack);
    press(Action::stack, strip, progress);
    EXPECT_EQ(progress.current(), TutorialMove::tabs);
    // The order was 0, 2, 1 with 2 focused, so stacking gives [0, 2], [1] with no column to the
    // left.
    EXPECT_EQ(states(strip, progress), "-E----H") << "the stack is the first column";
    press(Action::toggleTabs, strip, progress);
    EXPECT_TRUE(progress.finished());
    // Finished: every button within its own condition, none highlighted.
    EXPECT_EQ(states(strip, progress), "-EEEEEE");
}

TEST(PracticeCardPlan, EachButtonKeepsItsOwnCondition) {
    TutorialProgress done;
    PracticeStrip strip(2);
    done.observe(strip.observation());
    // Two columns are enough for the five moves; the finished progress is then used with fresh
    // strips.
    for (Action a : {Action::focusNext, Action::moveWindow, Action::wider, Action::stack, Action::toggleTabs})
        press(a, strip, done);
    ASSERT_TRUE(done.finished());

    PracticeStrip wide(2);
    // Two steps are needed: 0.5 goes to 0.67, then 1.0.
    PracticeCardPlan::perform(Action::wider, wide);
    PracticeCardPlan::perform(Action::wider, wide);
    EXPECT_EQ(states(wide, done), "-EE-EE-") << "at 1.0 nothing is wider; one window has no tabs";
    PracticeStrip narrow(2);
    PracticeCardPlan::perform(Action::narrower, narrow);
    EXPECT_EQ(states(narrow, done), "-EEE-E-") << "at 0.33 nothing is narrower";
    PracticeStrip single(2);
    // Window 0 joins its right neighbour, leaving one column [1, 0] at 0.5.
    PracticeCardPlan::perform(Action::stack, single);
    EXPECT_EQ(states(single, done), "---EE-E") << "one column: no neighbour, move or stack";
}

TEST(PracticeCardPlan, AVerticalStripNamesItsButtonsAndTheResizeMoveByHeight) {
    const PracticeStrip strip(3);
    TutorialProgress progress;
    const auto across = PracticeCardPlan::buttons(strip, progress, false);
    const auto down = PracticeCardPlan::buttons(strip, progress, true);
    EXPECT_EQ(across[3].title, "Wider");
    EXPECT_EQ(down[3].title, "Resize Taller");
    EXPECT_EQ(down[4].title, "Resize Shorter");
    EXPECT_EQ(across[0].symbol, "arrow.left");
    EXPECT_EQ(down[0].symbol, "arrow.up");
    EXPECT_EQ(down[2].symbol, "arrow.up.arrow.down");

    EXPECT_EQ(PracticeCardPlan::coaching(progress, false),
              (PracticeCardPlan::Coaching{false, 0, 1, "Focus a neighbor"}));
    PracticeStrip s(3);
    progress.observe(s.observation());
    // Completes the first two moves directly on the strip, so that the resize move, whose title
    // depends on the direction, is the one being coached.
    s.focusBy(1);
    progress.observe(s.observation());
    s.moveBy(1);
    progress.observe(s.observation());
    EXPECT_EQ(PracticeCardPlan::coaching(progress, true)->title, "Window size");
    EXPECT_EQ(PracticeCardPlan::coaching(progress, false)->title, "Change a width");
    EXPECT_EQ(PracticeCardPlan::coaching(progress, false)->number, 3);

    progress.skip();
    EXPECT_EQ(PracticeCardPlan::coaching(progress, false), std::nullopt);
}

}  // namespace
}  // namespace korvix_app::tutorial
