// The practice card: the strip practice's coaching and buttons through the
// five moves, Reset, and modes that keep their state. (The practice sheet
// over the settings window is tested with the window.)

#include <gtest/gtest.h>

#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/tutorial/fixed_practice_view.h"
#include "app/ui/tutorial/practice_button.h"
#include "app/ui/tutorial/practice_card.h"
#include "app/ui/tutorial/practice_strip_view.h"

namespace korvix_ui::tutorial {
namespace {

namespace core = korvix_app;
using core::runtime::seconds;
using core::settings::LayoutMode;
using core::tutorial::TutorialMove;
using Action = core::tutorial::PracticeCardPlan::Action;

// Fixture for a whole card without a settings window around it. press() and chooseMode() click the
// same controls a user would, so each test covers the path from the control through the card's
// model back to the coaching text. make() must come first, as card is empty until then.
struct PracticeCardTest : testing::UiFixture {
    std::unique_ptr<PracticeCard> card;

    void make(LayoutMode mode = LayoutMode::strip) {
        card = std::make_unique<PracticeCard>(mode);
        // Only the width is fixed; the height stays free to follow the content, which differs
        // between modes and once the moves are finished.
        card->setFixedWidth(532);
        card->show();
        settle();
    }
    void press(Action action) {
        card->button(action)->click();
        settle(seconds(1));
    }
    QString moveText() const {
        return card->moveLine()->number()->text() + " | " + card->moveLine()->title()->text();
    }
    void chooseMode(LayoutMode mode) {
        // Segments stand in the order strip, grid, columns. Any mode other than the first two
        // falls through to index 2, so a further mode would need its own case here.
        const std::size_t index = mode == LayoutMode::strip ? 0 : mode == LayoutMode::grid ? 1 : 2;
        card->modeControl()->segments()[index]->click();
        settle(seconds(1));
    }
};

TEST_F(PracticeCardTest, AFreshCardCoachesTheFirstMoveWithOnlyItsButton) {
    make();
    EXPECT_EQ(moveText(), "Move 1 of 5 | Focus a neighbor");
    EXPECT_EQ(card->progressBar()->value(), 0);
    EXPECT_FALSE(card->finishedLine()->isVisible());
    // The focus starts on the first window, so there is nothing before it to go to, while the next
    // one can be reached at once.
    EXPECT_FALSE(card->button(Action::focusPrevious)->isEnabled());
    EXPECT_TRUE(card->button(Action::focusNext)->isEnabled());
    EXPECT_TRUE(card->button(Action::focusNext)->highlighted());
    // The buttons of the later moves stay off during the first one, which leaves focus next as the
    // only way forward.
    for (Action a : {Action::moveWindow, Action::wider, Action::narrower, Action::stack, Action::toggleTabs})
        EXPECT_FALSE(card->button(a)->isEnabled());
    EXPECT_EQ(card->button(Action::moveWindow)->toolTip(), "<qt>Move window</qt>")
        << "its help tag is its title, as written";
    EXPECT_EQ(card->modeControl()->accessibleName(), "Layout");
    EXPECT_EQ(card->orientationControl()->accessibleName(), "Orientation");
    testing::saveToGallery(*card, "practice/card-start");
}

TEST_F(PracticeCardTest, TheFiveMovesAdvanceTheCoachingToTheFinishedLineAndResetStartsOver) {
    make();
    press(Action::focusNext);
    EXPECT_EQ(moveText(), "Move 2 of 5 | Move a window");
    EXPECT_EQ(card->progressBar()->value(), 1);
    // A click on a tile moves the focus without spoiling the move.
    card->stripView()->tileButton(0)->click();
    settle(seconds(1));
    EXPECT_EQ(card->progress().current(), TutorialMove::move);
    press(Action::moveWindow);
    EXPECT_EQ(moveText(), "Move 3 of 5 | Change a width");
    // Either direction completes the resize move, so both buttons are highlighted together. The
    // test goes on with narrower alone to show that one is enough.
    EXPECT_TRUE(card->button(Action::wider)->highlighted());
    EXPECT_TRUE(card->button(Action::narrower)->highlighted());
    testing::saveToGallery(*card, "practice/card-resize");
    press(Action::narrower);
    // Stacking comes before the tabs because the moves are completed in order, and this press is
    // the fourth of five.
    press(Action::stack);
    press(Action::toggleTabs);
    EXPECT_TRUE(card->progress().finished());
    // The finished line takes the place of the move line and the progress bar, and no button is
    // highlighted once there is no move left to coach.
    EXPECT_TRUE(card->finishedLine()->isVisible());
    EXPECT_FALSE(card->moveLine()->isVisible());
    EXPECT_FALSE(card->progressBar()->isVisible());
    for (auto a : {Action::focusNext, Action::moveWindow, Action::stack})
        EXPECT_FALSE(card->button(a)->highlighted());
    testing::saveToGallery(*card, "practice/card-finished");

    card->resetButton()->click();
    settle(seconds(1));
    // The whole strip is compared with a newly built one, so order, widths or tabs left over from
    // the five moves would show up here if they are part of its equality.
    EXPECT_EQ(card->strip(), core::tutorial::PracticeStrip(3));
    EXPECT_EQ(moveText(), "Move 1 of 5 | Focus a neighbor");
    // The reset strip is the new baseline: one focus move completes the first move.
    press(Action::focusNext);
    EXPECT_EQ(card->progress().current(), TutorialMove::move);
}

TEST_F(PracticeCardTest, AVerticalStripRenamesTheResizeButtonsAndMove) {
    make();
    // Two moves are completed first so that the resize move is showing: its wording depends on the
    // orientation, "Change a width" becoming "Window size".
    press(Action::focusNext);
    press(Action::moveWindow);
    card->orientationControl()->segments()[1]->click();
    settle(seconds(1));
    EXPECT_TRUE(card->vertical());
    EXPECT_EQ(card->button(Action::wider)->title(), "Resize Taller");
    EXPECT_EQ(card->button(Action::narrower)->title(), "Resize Shorter");
    EXPECT_EQ(card->button(Action::focusNext)->symbol(), "arrow.down");
    EXPECT_EQ(moveText(), "Move 3 of 5 | Window size");
    EXPECT_EQ(card->progress().current(), TutorialMove::resize) << "the orientation is not a move";
    testing::saveToGallery(*card, "practice/card-vertical");
}

TEST_F(PracticeCardTest, ModesSwapThePracticeAndTheStripKeepsItsPlace) {
    make();
    // One completed move gives the strip a state that can be recognised later: the second move is
    // current and window 1 has the focus.
    press(Action::focusNext);
    chooseMode(LayoutMode::grid);
    // The fixed view exists only while grid or columns is chosen and is null on the strip. A
    // pointer to it must not be kept across a visit to the strip, so the test asks the card for it
    // each time.
    ASSERT_NE(card->fixedView(), nullptr);
    EXPECT_FALSE(card->stripView()->isVisible());
    // The fixed practice keeps its state between grid and columns ...
    card->fixedView()->openButton()->click();
    settle(seconds(1));
    chooseMode(LayoutMode::columns);
    // The four starting windows and the one just opened; a view rebuilt for columns would hold
    // four.
    EXPECT_EQ(card->fixedView()->desk().windows().size(), 5u);
    EXPECT_EQ(card->fixedView()->mode(), LayoutMode::columns);
    testing::saveToGallery(*card, "practice/card-columns");
    // ... and starts afresh after a visit to the strip, which kept its own.
    chooseMode(LayoutMode::strip);
    EXPECT_EQ(card->fixedView(), nullptr);
    EXPECT_EQ(card->progress().current(), TutorialMove::move);
    // The strip practice is only hidden while another mode is shown, so its progress and focus are
    // as they were left.
    EXPECT_EQ(card->strip().focused(), 1);
    chooseMode(LayoutMode::grid);
    // Back to four windows: the fifth went with the earlier fixed view.
    EXPECT_EQ(card->fixedView()->desk().windows().size(), 4u);

    // A card that begins in grid has its fixed view from construction, without being shown or
    // clicked, and its strip progress still stands at the first move.
    PracticeCard grid(LayoutMode::grid);
    EXPECT_NE(grid.fixedView(), nullptr);
    EXPECT_EQ(grid.progress().current(), TutorialMove::focus);
}

}  // namespace
}  // namespace korvix_ui::tutorial
