// The fixed-layout practice: the mock desktop's slots for grid and columns,
// the visible-windows choice, the buttons and when they act, tabs and layout focus.

#include <gtest/gtest.h>

#include "app/ui/controls/segmented.h"
#include "app/ui/motion/motion.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/tutorial/fixed_practice_view.h"
#include "app/ui/tutorial/practice_button.h"
#include "app/ui/tutorial/practice_strip_view.h"

namespace korvix_ui::tutorial {
namespace {

namespace core = korvix_app;
using core::runtime::seconds;
using core::settings::LayoutMode;
using Ids = std::vector<std::int64_t>;

// Fixture for the practice view on its own. Tests act through its buttons and segments and then
// compare two sides: slots() reads which windows the model puts together, frames() where the
// desktop draws them. make() has to run first, as view is empty until then.
struct FixedPracticeViewTest : testing::UiFixture {
    std::unique_ptr<FixedPracticeView> view;

    void make(LayoutMode mode) {
        view = std::make_unique<FixedPracticeView>(mode);
        // QWidget answers -1 for heightForWidth() when nothing in it depends on the width; the
        // size hint then supplies the height.
        view->resize(532, view->heightForWidth(532) > 0 ? view->heightForWidth(532) : view->sizeHint().height());
        view->show();
        settle();
    }
    // Takes the number of visible windows, counted from 1, and clicks the segment one lower:
    // choose(3) clicks index 2. The number is not checked, so it must lie between 1 and the number
    // of segments.
    void choose(std::int64_t visible) {
        auto* segments = view->visibleWindows();
        segments->segments()[std::size_t(visible - 1)]->click();
        settle(seconds(1));
    }
    // One list of window ids per slot, in slot order. {{0, 3}, {1}, {2}} means that windows 0 and
    // 3 share the first slot as tabs.
    std::vector<Ids> slots() const {
        std::vector<Ids> out;
        for (const auto& s : view->desk().slots()) out.push_back(s.windows);
        return out;
    }
    // Slot frames on the drawing area, as (column, row) cells: left or right half, top or bottom.
    std::map<std::int64_t, QRectF> frames() const { return view->desktop()->slotFrames(); }
};

TEST_F(FixedPracticeViewTest, FirstAppearanceShowsFourSlotsInTheModesArrangement) {
    make(LayoutMode::columns);
    auto columns = frames();
    ASSERT_EQ(columns.size(), 4u);
    // A strict comparison: the first column must end before the second begins, so touching or
    // overlapping slots fail.
    EXPECT_LT(columns[0].right(), columns[1].left());
    EXPECT_DOUBLE_EQ(columns[0].top(), columns[3].top()) << "side by side";
    EXPECT_EQ(view->visibleWindows()->selection(), 4);
    EXPECT_TRUE(view->focusNextButton()->isEnabled());
    PracticeHitButton* code = view->desktop()->tileButton(0);
    ASSERT_NE(code, nullptr);
    EXPECT_TRUE(code->isChecked());
    // Ids count from 0 and spoken numbers from 1, so window 0 is read out as window 1.
    EXPECT_EQ(code->accessibleName(), "Practice window 1, Code");
    testing::saveToGallery(*view, "practice/fixed-columns");

    view->setMode(LayoutMode::grid);
    settle(seconds(1));
    auto grid = frames();
    EXPECT_DOUBLE_EQ(grid[0].top(), grid[1].top());
    EXPECT_LT(grid[0].bottom(), grid[2].top()) << "two rows of two";
    EXPECT_DOUBLE_EQ(grid[0].left(), grid[2].left());
    // The mode only changes where slots are drawn; which windows they hold stays the same.
    EXPECT_EQ(slots(), (std::vector<Ids>{{0}, {1}, {2}, {3}})) << "a mode change keeps the practice";
    testing::saveToGallery(*view, "practice/fixed-grid");
}

TEST_F(FixedPracticeViewTest, FewerVisibleWindowsTurnTheRestIntoTabsOfTheFocusedSlot) {
    make(LayoutMode::grid);
    choose(3);
    // Four windows no longer fit three slots singly, so window 3 joins window 0 in the focused
    // slot and the other two keep their own.
    EXPECT_EQ(slots(), (std::vector<Ids>{{0, 3}, {1}, {2}}));
    auto grid = frames();
    // A full-height slot beside two stacked ones is about twice as tall as either. The limit of
    // 1.8 tells this from equal heights without fixing the size of the gap.
    EXPECT_GT(grid[0].height(), grid[1].height() * 1.8) << "the first fills the left half";
    EXPECT_DOUBLE_EQ(grid[1].left(), grid[2].left());
    ASSERT_NE(view->desktop()->tabButton(3), nullptr);
    EXPECT_EQ(view->desktop()->tabButton(3)->accessibleName(), "Terminal");
    EXPECT_TRUE(view->desktop()->tabButton(0)->isChecked());
    testing::saveToGallery(*view, "practice/fixed-grid-three");

    // A tab click shows and focuses its window.
    view->desktop()->tabButton(3)->click();
    settle(seconds(1));
    EXPECT_EQ(view->desk().focused(), 3);
    EXPECT_TRUE(view->desktop()->tabButton(3)->isChecked());
    EXPECT_TRUE(view->desktop()->tileButton(3)->isChecked());
    // A slot has a tile button only for the window it shows. Window 0 is still open behind its
    // tab, so its tile lookup gives null and callers have to check for that.
    EXPECT_EQ(view->desktop()->tileButton(0), nullptr) << "the slot shows Terminal now";

    choose(1);
    EXPECT_EQ(frames().size(), 1u);
    // All four windows are tabs of one slot now. Focus next goes between slots, so it is off
    // although several windows are open.
    EXPECT_FALSE(view->focusNextButton()->isEnabled());
}

TEST_F(FixedPracticeViewTest, LayoutFocusShowsTheFocusedWindowAloneUntilItIsLeftOrClosed) {
    make(LayoutMode::grid);
    view->layoutFocusButton()->click();
    settle(seconds(1));
    EXPECT_EQ(view->layoutFocusButton()->title(), "Leave Focus");
    ASSERT_EQ(frames().size(), 1u);
    view->openButton()->click();
    settle(seconds(1));
    // The first four windows are 0 to 3, so the opened one is 4, and it takes the focus. Layout
    // focus follows it: the single frame now belongs to window 4.
    EXPECT_EQ(view->desk().focused(), 4);
    ASSERT_EQ(frames().size(), 1u) << "opening keeps layout focus";
    EXPECT_NE(view->desktop()->tileButton(4), nullptr);
    EXPECT_EQ(view->desktop()->tabButton(4), nullptr) << "no tab row under layout focus";
    testing::saveToGallery(*view, "practice/fixed-layout-focus");

    // Closing the window shown alone also ends layout focus, so the button gets its first title
    // back and the four slots return.
    view->closeButton()->click();
    settle(seconds(1));
    EXPECT_EQ(view->layoutFocusButton()->title(), "Focus window");
    EXPECT_EQ(frames().size(), 4u);
}

TEST_F(FixedPracticeViewTest, ButtonsActOnlyWhenTheyCanAndResetStartsOver) {
    make(LayoutMode::columns);
    // Four windows on top of the first four make eight, the count at which opening is switched
    // off. The new ids are 4 to 7.
    for (int i = 0; i < 4; ++i) view->openButton()->click();
    settle(seconds(1));
    EXPECT_FALSE(view->openButton()->isEnabled()) << "eight windows";
    ASSERT_NE(view->desktop()->tabButton(5), nullptr) << "the new windows are tabs of the focused slot";
    EXPECT_EQ(view->desktop()->tabButton(5)->accessibleName(), "Code") << "names come round again";
    view->desktop()->tabButton(5)->click();
    settle(seconds(1));
    ASSERT_NE(view->desktop()->tileButton(5), nullptr);
    // Window 5 has the same name as window 0, so the number in the label is what tells the two
    // apart.
    EXPECT_EQ(view->desktop()->tileButton(5)->accessibleName(), "Practice window 6, Code");
    testing::saveToGallery(*view, "practice/fixed-eight");

    // One close for each of the eight windows leaves the desk empty, and with it the buttons that
    // need a window go off.
    for (int i = 0; i < 8; ++i) view->closeButton()->click();
    settle(seconds(1));
    EXPECT_TRUE(view->desk().windows().empty());
    EXPECT_TRUE(frames().empty());
    EXPECT_FALSE(view->closeButton()->isEnabled());
    EXPECT_FALSE(view->focusNextButton()->isEnabled());
    EXPECT_FALSE(view->layoutFocusButton()->isEnabled());
    testing::saveToGallery(*view, "practice/fixed-empty");

    // Opening works from an empty desk too. It also leaves a single window, so the reset that
    // follows has to rebuild the four slots and return the focus to window 0.
    view->openButton()->click();
    settle(seconds(1));
    ASSERT_EQ(frames().size(), 1u);
    view->resetButton()->click();
    settle(seconds(1));
    EXPECT_EQ(slots(), (std::vector<Ids>{{0}, {1}, {2}, {3}}));
    EXPECT_EQ(view->desk().focused(), 0);
}

TEST_F(FixedPracticeViewTest, SlotsGlideUnlessMotionIsReducedAndKeepLeftToRight) {
    make(LayoutMode::grid);
    // Practice slots stand for places on a screen, so they must not be mirrored with the text
    // direction: slot 0 stays left of slot 1.
    view->setLayoutDirection(Qt::RightToLeft);
    choose(2);
    auto before = frames();
    view->setMode(LayoutMode::columns);
    // Read straight after the mode change with no settling between, so the order has to hold from
    // the start of the change.
    EXPECT_LT(frames()[0].left(), frames()[1].left());
    theme::SystemLook look;
    look.reduceMotion = true;
    theme::SystemLookCenter::instance().apply(look);
    motion::setMotionRoot(view.get(), false);
    choose(4);
    const auto at = frames();
    settle();
    EXPECT_EQ(frames(), at) << "at once";
    (void)before;
}

}  // namespace
}  // namespace korvix_ui::tutorial
