// The practice strip's lane: its columns and tiles, tabs, clicks that ask to
// focus a practice window, and the scroll that keeps the focused column centred.

#include <gtest/gtest.h>

#include <QWheelEvent>

#include "app/ui/motion/motion.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/tutorial/practice_strip_view.h"

namespace korvix_ui::tutorial {
namespace {

namespace core = korvix_app;
using core::tutorial::PracticeStrip;
using core::runtime::seconds;

// The fixture plays the lane's host. A click reaches the callback, which records the window asked
// for, moves the focus in the fixture's own strip and hands that strip back through setStrip, so a
// test sees the whole round trip from click to redrawn lane.
struct PracticeStripViewTest : testing::UiFixture {
    QWidget root;
    PracticeStrip strip{3};
    std::vector<std::int64_t> asked;
    // A child of root, which deletes it; this pointer does not own it.
    PracticeStripView* lane = nullptr;

    PracticeStripViewTest() {
        root.resize(560, 220);
        lane = new PracticeStripView(strip, false, [this](std::int64_t window) {
            asked.push_back(window);
            strip.focusOn(window);
            lane->setStrip(strip);
        }, &root);
        lane->setGeometry(0, 0, 560, 220);
        root.show();
        settle();
    }

    // Edits the strip, hands it to the lane and waits a second, long enough for the glide to end,
    // so the checks that follow see the lane at rest.
    void change(const std::function<void(PracticeStrip&)>& edit) {
        edit(strip);
        lane->setStrip(strip);
        settle(seconds(1));
    }
};

TEST_F(PracticeStripViewTest, TilesCarryTheirLabelAndFocusAndAClickAsksForFocus) {
    ASSERT_EQ(lane->stripLayout().columns.size(), 3u);
    // Half the lane's length: 560 / 2.
    EXPECT_EQ(lane->stripLayout().columns[0].frame.width, 280);
    PracticeHitButton* code = lane->tileButton(0);
    PracticeHitButton* notes = lane->tileButton(1);
    ASSERT_TRUE(code && notes);
    EXPECT_EQ(code->accessibleName(), "Practice window 1, Code");
    EXPECT_EQ(notes->accessibleName(), "Practice window 2, Notes");
    EXPECT_TRUE(code->isChecked());
    EXPECT_FALSE(notes->isChecked());
    // The height is the lane's 220 less a margin of 12 above and below: 196.
    EXPECT_EQ(code->geometry(), QRect(12, 12, 280, 196));
    testing::saveToGallery(root, "practice/strip-lane");

    notes->click();
    // Lets the scroll finish. The column's middle is at 304 + 140 = 444, and less half the lane
    // (280) that gives 164, inside the scroll range of 0 to 888 - 560 = 328, so no clamping takes
    // place.
    settle(seconds(1));
    EXPECT_EQ(asked, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(lane->tileButton(1)->isChecked());
    EXPECT_FALSE(lane->tileButton(0)->isChecked());
    // Column 1 (x 304..584) is centred as far as the content (12+3*280+2*12+12 = 888) allows.
    EXPECT_DOUBLE_EQ(lane->scrollOffset(), 304 + 140 - 280);
}

TEST_F(PracticeStripViewTest, ATabbedColumnShowsChipsAndTheShownWindowsTile) {
    // Window 2 is focused before stacking, so it joins window 1's column and is the tab shown
    // there.
    change([](PracticeStrip& s) {
        s.focusOn(2);
        s.stack();  // [0] [1, 2]
        s.toggleTabs();
    });
    PracticeHitButton* notesChip = lane->chipButton(1);
    PracticeHitButton* researchChip = lane->chipButton(2);
    ASSERT_TRUE(notesChip && researchChip);
    EXPECT_EQ(researchChip->accessibleName(), "Research");
    EXPECT_TRUE(researchChip->isChecked()) << "the focused window is the shown tab";
    EXPECT_FALSE(notesChip->isChecked());
    EXPECT_EQ(lane->tileButton(1), nullptr) << "one tile for a tabbed column";
    ASSERT_NE(lane->tileButton(2), nullptr);
    EXPECT_GT(lane->tileButton(2)->geometry().top(), researchChip->geometry().bottom());
    testing::saveToGallery(root, "practice/strip-lane-tabs");

    // Focus elsewhere: the column shows its first window again.
    lane->tileButton(0)->click();
    settle(seconds(1));
    EXPECT_TRUE(lane->chipButton(1)->isChecked());
    ASSERT_NE(lane->tileButton(1), nullptr);
    EXPECT_EQ(lane->tileButton(2), nullptr);

    lane->chipButton(2)->click();
    settle(seconds(1));
    // The vector also holds the 0 from the tile clicked earlier, so just its last entry is
    // compared.
    EXPECT_EQ(asked.back(), 2) << "a chip asks to focus its window";
}

TEST_F(PracticeStripViewTest, TheLaneScrollsToTheFocusedColumnAndStartsAtItsLeadingEnd) {
    change([](PracticeStrip& s) {
        s = PracticeStrip(5);
        // Focus starts on window 0, so four steps reach the last of the five columns.
        s.focusBy(+4);
        s.resizeBy(+2);  // the last column fills the lane
    });
    // The last column is as long as the lane: it fills it exactly.
    EXPECT_DOUBLE_EQ(lane->scrollOffset(), lane->stripLayout().columns[4].frame.x);
    // Shows that the column is centred and not merely pushed to the end. With columns of 280, the
    // last one starts at 12 + 4 * (280 + 12) = 1180 and is 560 long; the content is then 1752 long
    // and could scroll to 1192.
    EXPECT_LT(lane->scrollOffset(), lane->stripLayout().contentLength - 560);
    PracticeHitButton* first = lane->tileButton(0);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->isVisible()) << "scrolled out of the lane";

    // A new lane starts at its leading end, whatever is focused.
    PracticeStripView fresh(strip, false, {}, &root);
    fresh.setGeometry(0, 0, 560, 220);
    fresh.show();
    settle();
    EXPECT_EQ(fresh.scrollOffset(), 0);

    // The wheel scrolls within the content.
    QWheelEvent wheel(QPointF(100, 100), QPointF(100, 100), QPoint(), QPoint(0, 4000), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // The lane stands far from its start here. The large positive delta would carry it past the
    // beginning, so the offset has to stop at 0, and it does so without a settle.
    QCoreApplication::sendEvent(lane, &wheel);
    EXPECT_EQ(lane->scrollOffset(), 0);
}

TEST_F(PracticeStripViewTest, ScrollingGlidesUnlessMotionIsReduced) {
    change([](PracticeStrip& s) { s = PracticeStrip(5); });
    // Edits the strip directly instead of through change(), whose one-second wait would hide the
    // glide.
    strip.focusBy(+4);
    lane->setStrip(strip);
    settle(seconds(0.05));
    EXPECT_GT(lane->scrollOffset(), 0);
    EXPECT_LT(lane->scrollOffset(), lane->scrollTarget()) << "on its way";
    settle(seconds(1));
    EXPECT_DOUBLE_EQ(lane->scrollOffset(), lane->scrollTarget());

    motion::setMotionRoot(&root, true);
    strip.focusBy(-4);
    lane->setStrip(strip);
    // There is no settle before this check: with reduced motion setStrip itself must put the
    // offset in place.
    EXPECT_EQ(lane->scrollOffset(), 0) << "at once";
}

TEST_F(PracticeStripViewTest, AVerticalLaneStacksColumnsAndPutsStackedTilesSideBySide) {
    root.setLayoutDirection(Qt::RightToLeft);
    change([](PracticeStrip& s) { s.stack(); });  // [1, 0] [2]
    lane->setVertical(true);
    settle(seconds(1));
    const auto& columns = lane->stripLayout().columns;
    // Columns now run down the lane, and one takes half of its length again: 220 / 2.
    EXPECT_DOUBLE_EQ(columns[0].frame.height, 110);
    PracticeHitButton* notes = lane->tileButton(1);
    PracticeHitButton* code = lane->tileButton(0);
    ASSERT_TRUE(notes && code);
    EXPECT_EQ(notes->geometry().top(), code->geometry().top());
    // Stacking put window 1 before window 0, so Notes comes first from the left, although root is
    // laid out right to left.
    EXPECT_LT(notes->geometry().left(), code->geometry().left()) << "left to right in every language";
    testing::saveToGallery(root, "practice/strip-lane-vertical");
}

}  // namespace
}  // namespace korvix_ui::tutorial
