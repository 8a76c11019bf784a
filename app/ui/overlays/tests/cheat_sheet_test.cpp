// The cheat sheet: one gesture shows it and the next hides it, whatever its
// fade is doing; its size on wide, narrow, short and tiny screens; the coach
// panel it keeps clear of; hiding by itself, by its button and never under
// VoiceOver; plain text; and its pictures.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <algorithm>

#include "app/core/settings/app_configuration.h"
#include "app/ui/overlays/cheat_sheet_controller.h"
#include "app/ui/overlays/cheat_sheet_view.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/tests/fake_screens.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::overlays {
namespace {

namespace core = korvix_app;
using core::runtime::seconds;
using Phase = CheatSheetController::Phase;
using Bindings = std::vector<core::settings::ShortcutBinding>;

// Owns what the controller works with. Its pointer and VoiceOver state are read through lambdas
// over these fields, so a test can change either after construction and the next question sees the
// new value. `sheet` is declared after `screens` and `frames`, which it holds by pointer, so it is
// destroyed before them.
struct CheatSheetTest : testing::UiFixture {
    FakeScreens screens;
    core::overlays::OverlayFrames frames;
    bool voiceOver = false;
    core::geometry::Point pointer{10, 10};
    int visibilityChanges = 0;
    std::unique_ptr<CheatSheetController> sheet;
    Bindings bindings = core::settings::AppConfiguration::defaultShortcuts();

    CheatSheetTest() {
        OverlayContext c;
        c.screens = &screens;
        c.clock = &scheduler;
        c.executor = &scheduler;
        c.frames = &frames;
        c.pointer = [this] { return pointer; };
        c.voiceOverRunning = [this] { return voiceOver; };
        sheet = std::make_unique<CheatSheetController>(c);
    }

    // Passes whatever `bindings` holds at the time, so a test sets them first. The bare settle()
    // stops short of the end of a fade: after a hiding toggle the phase still reads `hiding`, and
    // tests that need the panel gone settle for a stated time.
    void toggle() {
        sheet->toggle(bindings, false, nullptr, [this] { ++visibilityChanges; });
        settle();
    }
    // Replaces all screens with one whose frame starts at 0 and ends 25 points above the visible
    // part, y up: {0, 70, 1440, 805} ends at 875 and gives a screen 900 high. The width is taken
    // over as it is, so the visible part must start at x 0.
    void onScreenOf(core::geometry::Rect visible) {
        screens.list = {{1, "Screen", {0, 0, visible.width, visible.maxY() + 25}, visible, 2}};
    }
};

TEST_F(CheatSheetTest, TheSameGestureShowsAndHidesIt) {
    toggle();
    HUDPanel* panel = sheet->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(sheet->phase(), Phase::showing);
    EXPECT_TRUE(frames.cheatSheetVisible);
    EXPECT_EQ(visibilityChanges, 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "overlay.cheatsheet");
    EXPECT_EQ(panel->accessibleName(), "Shortcut cheat sheet");
    EXPECT_EQ(panel->level(), WindowLevel::floating + 2);
    EXPECT_FALSE(panel->windowFlags() & Qt::WindowTransparentForInput) << "its close button takes clicks";
    // Centred in the visible frame (y 70...875 of a 900-point screen: 25...830 from the top).
    EXPECT_EQ(panel->width(), 760);
    // Half of 1440 is 720, and half of 25 + 830 is 427.5. QRect::center() works in whole numbers
    // (a 760 wide panel from 340 to 1099 has its centre at 719), hence the tolerance of 1.
    EXPECT_LE(std::abs(panel->geometry().center().x() - 720), 1);
    EXPECT_LE(std::abs(panel->geometry().center().y() - 427), 1);

    toggle();
    // The phase, the shared frames flag and the callback all change as the fade starts; only the
    // panel itself lasts until the fade ends.
    EXPECT_EQ(sheet->phase(), Phase::hiding);
    EXPECT_FALSE(frames.cheatSheetVisible);
    EXPECT_EQ(visibilityChanges, 2);
    // Longer than either of the panel's fade-outs, 0.22 s or 0.1 s with reduced motion.
    settle(seconds(0.3));
    EXPECT_EQ(sheet->phase(), Phase::hidden);
    EXPECT_EQ(sheet->panel(), nullptr);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(CheatSheetTest, WithThePointerOffEveryScreenItOpensOnTheScreenOfTheKeyWindow) {
    // The main screen stands first in the list, so falling back to the first entry would put the
    // sheet left of 1440 and fail the check below.
    screens.list = {FakeScreens::main(), FakeScreens::right()};
    pointer = {-500, -500};
    // The application's key window (say its settings) stands on the right-hand screen.
    QWidget key;
    key.setGeometry(1600, 200, 600, 400);
    key.show();
    // Must come before toggle(), as the screen has to be chosen by the time the panel is placed.
    QApplication::setActiveWindow(&key);
    toggle();
    ASSERT_NE(sheet->panel(), nullptr);
    EXPECT_GE(sheet->panel()->geometry().left(), 1440) << "the main screen is the key window's, not the first";
    // Cleared while `key` still exists, so the application is not left with this window as its
    // active one.
    QApplication::setActiveWindow(nullptr);
}

TEST_F(CheatSheetTest, APressWhileItFadesTurnsItAroundAtOnce) {
    // A second press while it is still fading in hides it.
    toggle();
    toggle();
    EXPECT_EQ(sheet->phase(), Phase::hiding);
    settle(seconds(0.5));
    ASSERT_EQ(sheet->panel(), nullptr);

    // A press while it fades out brings it back; the fade-out's end does not take it away.
    toggle();
    HUDPanel* panel = sheet->panel();
    settle(seconds(0.3));
    toggle();
    settle(seconds(0.1));
    // Shows that the fade-out is still under way, 0.1 s in. Had it ended, the next toggle would
    // open a new sheet and the turn-around would go untested.
    ASSERT_GT(panel->alpha(), 0.01);
    toggle();
    EXPECT_EQ(sheet->phase(), Phase::showing);
    EXPECT_TRUE(frames.cheatSheetVisible);
    // Well past the moment the overtaken fade-out would have ended, so a late completion would
    // have removed the panel by now. The pointer comparison then shows that the same panel came
    // back and not a second one.
    settle(seconds(1));
    EXPECT_EQ(sheet->panel(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->alpha(), 1);
}

// The sheet is 760 wide at most and otherwise 80 less than the visible width: 840 is the last
// width to give 760, and 780 gives 700. The pair 780 and 779 pins the change of columns, four at a
// sheet width of 700 and two at 699.
TEST_F(CheatSheetTest, WidthAndColumnsFollowTheScreen) {
    struct Case {
        double visibleWidth;
        int width;
        int columns;
    };
    for (const Case c : {Case{1440, 760, 4}, Case{840, 760, 4}, Case{780, 700, 4}, Case{779, 699, 2},
                         Case{600, 520, 2}}) {
        onScreenOf({0, 70, c.visibleWidth, 805});
        toggle();
        EXPECT_EQ(sheet->panel()->width(), c.width) << c.visibleWidth;
        EXPECT_EQ(sheet->view()->columnsPerRow(), c.columns) << c.visibleWidth;
        // Each case has to start from a hidden sheet, or the next toggle would hide this one and
        // leave no panel to measure.
        sheet->hide();
        settle(seconds(0.5));
    }
}

TEST_F(CheatSheetTest, AShortScreenScrollsTheSheetAndATinyOneStillGetsAWholeSheet) {
    onScreenOf({0, 70, 1440, 805});
    toggle();
    EXPECT_EQ(sheet->view()->maxHeight(), std::nullopt);
    EXPECT_EQ(sheet->view()->scrollArea(), nullptr);
    // The height the content takes with room to spare. It depends on fonts and bindings, so it is
    // measured here and not written as a number.
    const int natural = sheet->panel()->height();
    sheet->hide();
    settle(seconds(0.5));

    // A visible height equal to the natural one is too short once 80 points are kept free, so the
    // content must scroll inside natural - 80.
    onScreenOf({0, 70, 1440, double(natural)});
    toggle();
    EXPECT_EQ(sheet->panel()->height(), natural - 80);
    ASSERT_NE(sheet->view()->scrollArea(), nullptr);
    EXPECT_TRUE(sheet->view()->scrollArea()->isVisibleTo(sheet->panel()));
    sheet->hide();
    settle(seconds(0.5));

    // Taking 80 from 40 by 30 would give -40 by -50; the size has to stop at 1 or more.
    onScreenOf({0, 0, 40, 30});
    toggle();
    ASSERT_NE(sheet->panel(), nullptr);
    EXPECT_GE(sheet->panel()->width(), 1);
    EXPECT_GE(sheet->panel()->height(), 1);
}

TEST_F(CheatSheetTest, ItSitsAboveTheCoachPanelWhenItWouldCoverIt) {
    bindings = {{"focus-left", "ctrl+alt+h"}, {"focus-right", "ctrl+alt+l"}};
    toggle();
    // Measured with no coach panel, to show afterwards that the sheet moved without changing its
    // size.
    const QRect centred = sheet->panel()->geometry();
    sheet->hide();
    settle(seconds(0.5));

    // The coach panel (screen coordinates, y up) across the middle of the visible frame.
    frames.coach = core::geometry::Rect{520, 380, 400, 100};
    // The coach spans y 380 to 480 and the visible frame's middle is at 472.5, so a centred sheet
    // would lie over it. Above it, 875 - 492 = 383 points are left for the sheet.
    toggle();
    const QRect above = sheet->panel()->geometry();
    EXPECT_EQ(above.size(), centred.size());
    // The coach's top is 480 with y up, so the sheet's lower edge belongs at 492, which is 408
    // from the top of a 900-point screen. QRect::bottom() is the last row inside, one less than
    // that edge.
    EXPECT_EQ(above.bottom() + 1, 900 - (480 + 12)) << "12 points above the coach's top";
}

TEST_F(CheatSheetTest, HidesByItselfAfterTwelveSecondsUnlessVoiceOverRuns) {
    toggle();
    // 11.9 s and then 0.2 s more straddle the twelve-second limit, so hiding too early and hiding
    // too late both fail.
    settle(seconds(11.9));
    EXPECT_EQ(sheet->phase(), Phase::showing);
    settle(seconds(0.2));
    EXPECT_EQ(sheet->phase(), Phase::hiding);
    EXPECT_FALSE(frames.cheatSheetVisible);
    settle(seconds(0.5));
    EXPECT_EQ(sheet->panel(), nullptr);

    voiceOver = true;
    toggle();
    // Five times the limit, with the sheet still fully there.
    settle(seconds(60));
    EXPECT_EQ(sheet->phase(), Phase::showing);
    EXPECT_TRUE(sheet->panel()->isVisible());
}

TEST_F(CheatSheetTest, TheCloseButtonHidesIt) {
    toggle();
    auto* close = testing::UiFixture::find<QAbstractButton>(*sheet->panel(), "overlay.cheatsheet.close");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->accessibleName(), "Close");
    // The button takes the same road as the gesture: first `hiding`, and no panel once the fade is
    // over.
    close->click();
    EXPECT_EQ(sheet->phase(), Phase::hiding);
    settle(seconds(0.5));
    EXPECT_EQ(sheet->panel(), nullptr);
}

TEST_F(CheatSheetTest, WithoutAScreenNothingChanges) {
    screens.list.clear();
    toggle();
    EXPECT_EQ(sheet->panel(), nullptr);
    EXPECT_EQ(sheet->phase(), Phase::hidden);
    EXPECT_FALSE(frames.cheatSheetVisible);
    // The callback reports real changes only, so a toggle that could not show anything stays
    // silent.
    EXPECT_EQ(visibilityChanges, 0);
}

TEST_F(CheatSheetTest, OutsideTextIsShownAsPlainText) {
    bindings = {{"focus-left", "<b>ctrl+alt+h</b>"}, {"focus-1", "ctrl+alt+1"}};
    toggle();
    QStringList texts;
    for (QLabel* label : sheet->panel()->findChildren<QLabel*>()) {
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        // A label may hold a line break, while QStringList::contains compares whole strings, so
        // breaks become spaces before the search.
        texts << label->text().replace('\n', ' ');
    }
    EXPECT_TRUE(texts.contains("Jump to window 1\u20139"));
    // The chord is looked for in the accessible names, where its markup has to survive unaltered.
    bool rawChord = false;
    for (QWidget* row : sheet->panel()->findChildren<QWidget*>())
        rawChord |= row->accessibleName().contains("<b>ctrl+alt+h</b>");
    EXPECT_TRUE(rawChord) << "an unreadable chord is shown as written";
}

// The first group keeps the sheet's padding from the leading edge and the
// close button from the trailing one, in either direction.
TEST_F(CheatSheetTest, BothDirectionsKeepThePaddingAtTheEdges) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        SCOPED_TRACE(direction == Qt::LeftToRight ? "left to right" : "right to left");
        // The view is tested without its controller or a panel, so the edges measured are its own.
        CheatSheetView view({});
        view.setLayoutDirection(direction);
        view.load(bindings, 760);
        view.show();
        settle();
        const auto labels = view.findChildren<QLabel*>();
        const auto focus = std::find_if(labels.begin(), labels.end(), [](QLabel* l) { return l->text() == "Focus"; });
        ASSERT_NE(focus, labels.end());
        // Mapped into the view's coordinates, since a label's own position is relative to its
        // direct parent.
        const QRect group((*focus)->mapTo(&view, QPoint(0, 0)), (*focus)->size());
        auto* close = view.findChild<QWidget*>("overlay.cheatsheet.close");
        ASSERT_NE(close, nullptr);
        const QRect closeAt(close->mapTo(&view, QPoint(0, 0)), close->size());
        const bool ltr = direction == Qt::LeftToRight;
        // QRect::right() is the last column inside, so the gap to the right edge needs the extra
        // 1: in a view 760 wide, a box that touches the edge has right() 759 and a gap of 0.
        EXPECT_EQ(ltr ? group.left() : view.width() - 1 - group.right(), CheatSheetView::padding) << "leading";
        EXPECT_EQ(ltr ? view.width() - 1 - closeAt.right() : closeAt.left(), CheatSheetView::padding) << "trailing";
        testing::saveToGallery(view, ltr ? "overlays/cheatsheet-view" : "overlays/cheatsheet-view-rtl");
    }
}

TEST_F(CheatSheetTest, GalleryOfSheets) {
    struct Sample {
        const char* name;
        core::geometry::Rect visible;
    };
    const Sample samples[] = {
        {"wide", {0, 70, 1440, 805}},
        {"narrow", {0, 70, 640, 805}},
        {"short", {0, 70, 1440, 400}},
    };
    for (const Sample& s : samples) {
        onScreenOf(s.visible);
        toggle();
        ASSERT_NE(sheet->panel(), nullptr);
        EXPECT_EQ(testing::saveToGallery(*sheet->panel(), std::string("overlays/cheatsheet-") + s.name).size(), 2u);
        // Hidden and faded out before the next sample, so that its toggle shows a sheet at the new
        // size.
        sheet->hide();
        settle(seconds(0.5));
    }
}

}  // namespace
}  // namespace korvix_ui::overlays
