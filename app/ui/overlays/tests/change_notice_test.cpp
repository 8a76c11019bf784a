// The change notice: where it comes up, how long it holds, a notice replacing
// another, the spoken form under VoiceOver, reduced motion, and its pill.

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/notices/change_notice_look.h"
#include "app/ui/language/language_direction.h"
#include "app/ui/overlays/change_notice_controller.h"
#include "app/ui/overlays/change_notice_view.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/overlays/tests/fake_screens.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::overlays {
namespace {

namespace core = korvix_app;
using core::notices::ChangeHUDEvent;
using core::runtime::seconds;

const ChangeHUDEvent kPaused{ChangeHUDEvent::Paused{}, std::nullopt};
const ChangeHUDEvent kResumed{ChangeHUDEvent::Resumed{}, std::nullopt};
// The only one of the three with a dock note, which adds "Dock updated" to the spoken label
// checked below.
const ChangeHUDEvent kWork{ChangeHUDEvent::Profile{"Work"}, ChangeHUDEvent::DockNote::changed};

// Drives a real controller against fake screens and the fixture's scheduler, which serves as both
// clock and executor so that timers and time agree. The controller is declared last and so is
// destroyed first, while the members its context points to are still there.
struct ChangeNoticeTest : testing::UiFixture {
    FakeScreens screens;
    bool voiceOver = false;
    std::vector<std::pair<std::string, int>> spoken;
    core::geometry::Point pointer{10, 10};
    std::unique_ptr<ChangeNoticeController> notice;

    ChangeNoticeTest() { notice = std::make_unique<ChangeNoticeController>(context()); }

    OverlayContext context() {
        OverlayContext c;
        c.screens = &screens;
        c.clock = &scheduler;
        c.executor = &scheduler;
        c.pointer = [this] { return pointer; };
        // Read at each call, so a test can switch VoiceOver on or off while a notice is up.
        c.voiceOverRunning = [this] { return voiceOver; };
        c.announce = [this](const std::string& text, int priority) { spoken.emplace_back(text, priority); };
        return c;
    }

    // Settles with no duration of its own, so the times in the tests below are counted from the
    // moment of the show.
    void show(const ChangeHUDEvent& event, bool reduced = false,
              const core::engine_link::EngineState* state = nullptr) {
        notice->show(event, state, reduced, {});
        settle();
    }
};

TEST_F(ChangeNoticeTest, ComesUpNearTheBottomOfTheScreenAndLetsClicksThrough) {
    show(kWork);
    HUDPanel* panel = notice->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), "overlay.change");
    EXPECT_EQ(panel->accessibleName(), "Change");
    EXPECT_EQ(panel->level(), WindowLevel::floating + 3);
    EXPECT_TRUE(panel->windowFlags() & Qt::WindowTransparentForInput);
    EXPECT_EQ(notice->view()->accessibleName().toStdString(), "Profile: Work. Dock updated");

    // 96 points above the visible bottom (y 70 on a 900-point screen), centred.
    const QRect frame = panel->geometry();
    EXPECT_EQ(frame.height(), 44);
    // The desktop's y runs down, so the visible bottom lies at 900 - 70 = 830 and the pill ends at
    // 734, its top at 690. QRect::bottom() is the last row inside the frame, hence the + 1.
    EXPECT_EQ(frame.bottom() + 1, 900 - 70 - 96);
    // One point of slack, since a frame in whole points cannot always be centred exactly.
    EXPECT_LE(std::abs(frame.center().x() - 720), 1);
    EXPECT_GE(frame.width(), 140);
    EXPECT_LE(frame.width(), 480);
}

TEST_F(ChangeNoticeTest, HoldsThenFadesAndLetsItsPanelGo) {
    show(kPaused);
    HUDPanel* panel = notice->panel();
    // The checks stand on either side of the end of the hold: still at 1.3 s, fading at 1.4 s. By
    // 1.7 s the fade-out of 0.22 s is over and the controller has dropped its panel.
    settle(seconds(1.3));
    EXPECT_EQ(panel->alpha(), 1);
    EXPECT_FALSE(panel->fading()) << "holds for 1.2 s plus its fade-in";
    settle(seconds(0.1));
    EXPECT_TRUE(panel->fading());
    settle(seconds(0.3));
    EXPECT_EQ(notice->panel(), nullptr);
    EXPECT_FALSE(notice->timeline().event().has_value());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ChangeNoticeTest, ASecondNoticeReplacesTheFirstInPlaceAndHoldsFromItsArrival) {
    show(kPaused);
    HUDPanel* first = notice->panel();
    settle(seconds(0.5));
    show(kResumed);
    EXPECT_EQ(notice->panel(), first) << "the same panel, swapped in place";
    EXPECT_EQ(notice->view()->event(), kResumed);
    EXPECT_GT(notice->view()->landing(), 0.9) << "a replacement does not land again";
    // The first notice's fade-out was due at 1.35 s; the second holds until 0.5 + 1.2 s.
    settle(seconds(1.1));
    // This is 1.6 s after the first notice, past the end of its own hold, so a timer left over
    // from it would show here as a fade. The next step reaches 1.75 s, just past the second
    // notice's end at 1.7 s.
    EXPECT_FALSE(first->fading());
    EXPECT_EQ(first->alpha(), 1);
    settle(seconds(0.15));
    EXPECT_TRUE(first->fading());
}

TEST_F(ChangeNoticeTest, ANoticeDuringTheFadeReplacesAndOneAfterItAppearsAnew) {
    show(kPaused);
    HUDPanel* first = notice->panel();
    // Lands inside the fade-out, which starts near 1.35 s and takes 0.22 s. The assertion on
    // fading guards this, because the rest of the test means nothing if the panel is still holding
    // or already gone.
    settle(seconds(1.45));
    ASSERT_TRUE(first->fading());
    show(kResumed);
    EXPECT_EQ(notice->panel(), first);
    // Longer than the 0.16 s fade-in, which starts from the alpha the panel had reached and not
    // from zero.
    settle(seconds(0.3));
    EXPECT_EQ(first->alpha(), 1) << "brought back";
    settle(seconds(0.4));
    EXPECT_EQ(notice->view()->landing(), 1) << "the content that had begun to sink rises again";

    // Outlasts the second notice's hold and fade, so the next show finds no panel to take over and
    // has to start anew.
    settle(seconds(3));
    ASSERT_EQ(notice->panel(), nullptr);
    show(kPaused);
    EXPECT_NE(notice->panel(), nullptr);
    EXPECT_EQ(notice->view()->landing(), 0) << "a fresh notice lands";
}

TEST_F(ChangeNoticeTest, UnderVoiceOverTheNoticeIsSpokenAndNothingElseChanges) {
    voiceOver = true;
    show(ChangeHUDEvent{ChangeHUDEvent::Desk{1, 2, {"Mail"}}, std::nullopt});
    show(kPaused);
    EXPECT_EQ(notice->panel(), nullptr);
    EXPECT_FALSE(notice->timeline().event().has_value());
    ASSERT_EQ(spoken.size(), 2u);
    EXPECT_EQ(spoken[0], (std::pair<std::string, int>{"Desk: 1 of 2 placed. Missing: Mail", 90}));
    // Speaking does not merge or replace: two notices in a row give two announcements, in order.
    EXPECT_EQ(spoken[1].first, "Paused");

    // A notice already up when VoiceOver starts fades on its own.
    voiceOver = false;
    show(kResumed);
    HUDPanel* panel = notice->panel();
    voiceOver = true;
    show(kPaused);
    // The second notice was only spoken, so the pill still holds the first one's content, and its
    // hold is not extended either: 2 s are enough for it to go.
    EXPECT_EQ(notice->view()->event(), kResumed);
    settle(seconds(2));
    EXPECT_EQ(notice->panel(), nullptr);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(ChangeNoticeTest, ReducedMotionNeverMovesTheContentAndFadesQuickly) {
    struct Case {
        bool appSetting;
        bool system;
    };
    // Each setting is tried alone, to show that either one is enough to reduce motion. The fourth
    // value given to the look is the system's choice.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        theme::SystemLookCenter::instance().apply({false, false, false, c.system});
        show(kPaused, c.appSetting);
        HUDPanel* panel = notice->panel();
        EXPECT_EQ(notice->view()->landing(), 1);
        settle(seconds(0.12));
        EXPECT_EQ(panel->alpha(), 1) << "in 0.1 s";
        // Holds 1.2 s plus the 0.1 s fade-in, then fades in 0.1 s.
        settle(seconds(1.2));
        EXPECT_TRUE(panel->fading());
        EXPECT_EQ(notice->view()->landing(), 1);
        settle(seconds(0.12));
        EXPECT_EQ(notice->panel(), nullptr);
    }
}

TEST_F(ChangeNoticeTest, WithFullMotionTheContentLandsAndSinks) {
    show(kPaused);
    ChangeNoticeView* view = notice->view();
    // Landing runs from 0, lowered and smaller, to 1 in place. It is read at 0, 0.1, 0.7 and 1.4
    // s: at the start, on the way, at rest and sinking again.
    EXPECT_EQ(view->landing(), 0);
    settle(seconds(0.1));
    EXPECT_GT(view->landing(), 0.3);
    settle(seconds(0.6));
    EXPECT_EQ(view->landing(), 1);
    settle(seconds(0.7));  // the hold ended at 1.35 s
    EXPECT_LT(view->landing(), 1);
}

TEST_F(ChangeNoticeTest, GoesToTheFocusedStripsScreenOrNowhere) {
    screens.list = {FakeScreens::main(), FakeScreens::right()};
    core::engine_link::EngineState state;
    core::engine_link::EngineState::Group group;
    group.id = "g";
    group.windowIds = {1};
    group.focused = true;
    // Ties the focused group to the second display, whose frame starts where the 1440-point main
    // screen ends.
    group.displayId = 2;
    state.groups = std::vector{group};
    show(kPaused, false, &state);
    const QRect frame = notice->panel()->geometry();
    EXPECT_GE(frame.left(), 1440);
    // The 900 is still the main screen's height, as desktop coordinates are measured from its top
    // whichever screen the pill is on. The pill therefore ends at 804, 70 points lower than on the
    // main screen.
    EXPECT_EQ(frame.bottom() + 1, 900 - 0 - 96) << "the right screen's visible bottom is y 0";

    // Takes the first notice away, so that the missing panel below is due to the empty screen list
    // and not confused with one still showing.
    notice->hide();
    screens.list.clear();
    show(kResumed);
    EXPECT_EQ(notice->panel(), nullptr);
    EXPECT_FALSE(notice->timeline().event().has_value());
}

TEST_F(ChangeNoticeTest, HideTakesTheNoticeAwayAtOnce) {
    show(kPaused);
    HUDPanel* panel = notice->panel();
    notice->hide();
    EXPECT_EQ(notice->panel(), nullptr);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(notice->timeline().event().has_value());
    // Longer than the hidden notice's hold and fade together, so anything still scheduled for it
    // would have run before the new notice comes up.
    settle(seconds(3));
    show(kResumed);
    EXPECT_NE(notice->panel(), nullptr);
    EXPECT_NE(notice->panel(), panel);
}

TEST_F(ChangeNoticeTest, ThePillKeepsWithinItsWidthsAndShortensALongTitleInTheMiddle) {
    show(kPaused);
    EXPECT_EQ(notice->panel()->width(), 140) << "a short notice is still 140 wide";
    const std::string longName(200, 'W');
    // Replaces the short notice while it shows, so this also checks that the same panel grows from
    // the lower width limit to the upper one, with its height unchanged.
    show(ChangeHUDEvent{ChangeHUDEvent::Profile{longName}, ChangeHUDEvent::DockNote::changed});
    EXPECT_EQ(notice->panel()->width(), 480);
    EXPECT_EQ(notice->panel()->height(), 44);
}

// The direction is the application's, as the program keeps it with the language.
TEST_F(ChangeNoticeTest, InARightToLeftLanguageThePillRunsRightToLeft) {
    makeStore();
    // Set up on the store before the language changes, and kept alive to the end of the test so
    // that it can follow both changes.
    language::LanguageDirection direction(*store);
    store->setLanguage("ar");
    // Reduced motion puts the content in place at once, so the saved picture does not catch it
    // while landing.
    show(kWork, true);
    ASSERT_NE(notice->view(), nullptr);
    EXPECT_EQ(notice->view()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(testing::saveToGallery(*notice->panel(), "overlays/change-rtl").size(), 2u);
    // Expects left to right, so the test relies on the system language of the machine it runs on
    // being written that way.
    store->setLanguage("system");
    settle();
    EXPECT_EQ(notice->view()->layoutDirection(), Qt::LeftToRight) << "at once, while it shows";
}

TEST_F(ChangeNoticeTest, GalleryOfNotices) {
    struct Sample {
        const char* name;
        ChangeHUDEvent event;
    };
    const Sample samples[] = {
        {"profile", kWork},
        {"desk-missing", {ChangeHUDEvent::Desk{2, 4, {"Mail", "Notes", "Music", "Maps"}}, std::nullopt}},
        {"refused", {ChangeHUDEvent::Notice{core::engine_link::EngineNotice::Code::columnFull}, std::nullopt}},
        {"paused", kPaused},
        {"long-title", {ChangeHUDEvent::Profile{"A profile with a name far too long to fit in the pill at all"},
                        ChangeHUDEvent::DockNote::restored}},
    };
    for (const Sample& s : samples) {
        show(s.event, true);
        HUDPanel* panel = notice->panel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(testing::saveToGallery(*panel, std::string("overlays/change-") + s.name).size(), 2u);
        // Without this the next sample would replace the notice in the same panel instead of
        // coming up in one of its own.
        notice->hide();
    }
    // As it starts to land: lower and smaller, on a solid surface for a user who wants less transparency.
    theme::SystemLookCenter::instance().apply({false, false, true, false});
    show(kWork);
    EXPECT_EQ(notice->view()->landing(), 0);
    EXPECT_EQ(testing::saveToGallery(*notice->panel(), "overlays/change-landing-opaque").size(), 2u);
}

}  // namespace
}  // namespace korvix_ui::overlays
