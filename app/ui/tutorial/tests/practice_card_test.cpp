// The practice card: the strip practice's coaching and buttons through the
// five moves, Reset, modes that keep their state, and the practice sheet that
// hosts the card in the settings window.

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/ui/controls/brand_primary_button.h"
#include "app/ui/controls/segmented.h"
#include "app/ui/controls/themed_label.h"
#include "app/ui/panes/tests/settings_fixture.h"
#include "app/ui/settings/settings_shell.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/tutorial/fixed_practice_view.h"
#include "app/ui/tutorial/practice_button.h"
#include "app/ui/tutorial/practice_card.h"
#include "app/ui/tutorial/practice_sheet.h"
#include "app/ui/tutorial/practice_strip_view.h"

namespace korvix_ui::tutorial {
namespace {

namespace core = korvix_app;
using core::runtime::seconds;
using core::settings::LayoutMode;
using core::tutorial::TutorialMove;
using Action = core::tutorial::PracticeCardPlan::Action;

struct PracticeCardTest : testing::UiFixture {
    std::unique_ptr<PracticeCard> card;

    void make(LayoutMode mode = LayoutMode::strip) {
        card = std::make_unique<PracticeCard>(mode);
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
    EXPECT_FALSE(card->button(Action::focusPrevious)->isEnabled());
    EXPECT_TRUE(card->button(Action::focusNext)->isEnabled());
    EXPECT_TRUE(card->button(Action::focusNext)->highlighted());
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
    EXPECT_TRUE(card->button(Action::wider)->highlighted());
    EXPECT_TRUE(card->button(Action::narrower)->highlighted());
    testing::saveToGallery(*card, "practice/card-resize");
    press(Action::narrower);
    press(Action::stack);
    press(Action::toggleTabs);
    EXPECT_TRUE(card->progress().finished());
    EXPECT_TRUE(card->finishedLine()->isVisible());
    EXPECT_FALSE(card->moveLine()->isVisible());
    EXPECT_FALSE(card->progressBar()->isVisible());
    for (auto a : {Action::focusNext, Action::moveWindow, Action::stack})
        EXPECT_FALSE(card->button(a)->highlighted());
    testing::saveToGallery(*card, "practice/card-finished");

    card->resetButton()->click();
    settle(seconds(1));
    EXPECT_EQ(card->strip(), core::tutorial::PracticeStrip(3));
    EXPECT_EQ(moveText(), "Move 1 of 5 | Focus a neighbor");
    // The reset strip is the new baseline: one focus move completes the first move.
    press(Action::focusNext);
    EXPECT_EQ(card->progress().current(), TutorialMove::move);
}

TEST_F(PracticeCardTest, AVerticalStripRenamesTheResizeButtonsAndMove) {
    make();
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
    press(Action::focusNext);
    chooseMode(LayoutMode::grid);
    ASSERT_NE(card->fixedView(), nullptr);
    EXPECT_FALSE(card->stripView()->isVisible());
    // The fixed practice keeps its state between grid and columns ...
    card->fixedView()->openButton()->click();
    settle(seconds(1));
    chooseMode(LayoutMode::columns);
    EXPECT_EQ(card->fixedView()->desk().windows().size(), 5u);
    EXPECT_EQ(card->fixedView()->mode(), LayoutMode::columns);
    testing::saveToGallery(*card, "practice/card-columns");
    // ... and starts afresh after a visit to the strip, which kept its own.
    chooseMode(LayoutMode::strip);
    EXPECT_EQ(card->fixedView(), nullptr);
    EXPECT_EQ(card->progress().current(), TutorialMove::move);
    EXPECT_EQ(card->strip().focused(), 1);
    chooseMode(LayoutMode::grid);
    EXPECT_EQ(card->fixedView()->desk().windows().size(), 4u);

    PracticeCard grid(LayoutMode::grid);
    EXPECT_NE(grid.fixedView(), nullptr);
    EXPECT_EQ(grid.progress().current(), TutorialMove::focus);
}

struct PracticeSheetTest : panes::testing::SettingsFixture {
    std::unique_ptr<settings::SettingsShell> shell;

    void open() {
        writeSettings(onboarded());
        makeStore();
        settings::SheetFactories sheets;
        sheets.practice = [](const core::store::AppStore& s, QWidget* parent) { return new PracticeSheet(s, parent); };
        shell = std::make_unique<settings::SettingsShell>(*store, services(), settings::PaneFactory{}, sheets);
        shell->resize(860, 620);
        shell->show();
        settle();
    }
    void TearDown() override {
        shell.reset();
        settle();
        SettingsFixture::TearDown();
    }
};

TEST_F(PracticeSheetTest, OpensOnTheLayoutInUseAndClosesWithDoneOrEscapeStartingOverNextTime) {
    engine->held = core::engine_link::testing::running({core::engine_link::testing::window(1)});
    auto display = core::engine_link::testing::display(1, true);
    display.layoutMode = LayoutMode::columns;
    engine->held.displays = {display};
    open();
    run(store->launch());
    store->setShowPractice(true);
    settle();
    auto* sheet = dynamic_cast<PracticeSheet*>(shell->practiceSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->card()->layoutMode(), LayoutMode::columns);
    EXPECT_EQ(sheet->width(), PracticeSheet::sheetWidth);
    korvix_ui::testing::saveToGallery(*sheet, "practice/sheet-columns");

    // A change of the layout in use does not reach an open card.
    store->setShowPractice(true);
    sheet->card()->modeControl()->segments()[0]->click();
    settle();
    EXPECT_EQ(sheet->card()->layoutMode(), LayoutMode::strip);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(sheet, &escape);
    settle();
    EXPECT_FALSE(store->showPractice());
    EXPECT_EQ(shell->practiceSheet(), nullptr);

    store->setShowPractice(true);
    settle();
    sheet = dynamic_cast<PracticeSheet*>(shell->practiceSheet());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->card()->layoutMode(), LayoutMode::columns) << "a new card";
    sheet->doneButton()->click();
    settle();
    EXPECT_FALSE(store->showPractice());
}

}  // namespace
}  // namespace korvix_ui::tutorial
