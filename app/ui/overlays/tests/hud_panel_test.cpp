// The overlay panel: how each overlay's panel is made, its fades in virtual
// time, a dismiss overtaken by a present, and a present that has nothing to do.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

#include "app/ui/desktop/desktop_bridge.h"
#include "app/ui/overlays/hud_panel.h"
#include "app/ui/overlays/overlay_root.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/system_look.h"
#include "sim/app/in_process_app_ports.h"

namespace korvix_ui::overlays {
namespace {

using korvix_app::runtime::seconds;

// Each test gets a new panel that is hidden, takes neither focus nor clicks-through, and has not
// been presented. `frame` is in desktop coordinates, y down, as the panel's geometry() reports it.
struct HUDPanelTest : testing::UiFixture {
    HUDPanel panel{{"overlay.test", "Test panel", 18, WindowLevel::floating + 2, false, false}};
    const QRect frame{100, 200, 300, 120};
};

TEST_F(HUDPanelTest, EachOverlayKindIsMadeAsItsOwnerAsks) {
    // `acceptsFocus` and `passesClicks` repeat the last two options as the window behaviour they
    // must lead to.
    struct Case {
        HUDPanel::Options options;
        bool acceptsFocus;
        bool passesClicks;
    };
    const Case cases[] = {
        {{"overlay.tabs.g1", "Window tabs", 8, WindowLevel::floating, false, false}, false, false},
        {{"overlay.cheatsheet", "Shortcut cheat sheet", 18, WindowLevel::floating + 2, false, false}, false, false},
        {{"overlay.change", "Change", 22, WindowLevel::floating + 3, false, true}, false, true},
        {{"overlay.overview", "Strip Overview", 0, WindowLevel::floating + 3, true, false}, true, false},
    };
    for (const Case& c : cases) {
        HUDPanel made(c.options);
        SCOPED_TRACE(c.options.identifier);
        EXPECT_EQ(made.objectName().toStdString(), c.options.identifier);
        EXPECT_EQ(made.accessibleName().toStdString(), c.options.label);
        // The level is also kept as a dynamic property on the widget, where it can be read without
        // knowing the panel's class.
        EXPECT_EQ(made.property("korvix.level").toInt(), c.options.level);
        EXPECT_TRUE(made.isWindow());
        EXPECT_TRUE(made.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(made.windowFlags() & Qt::WindowStaysOnTopHint);
        // Qt's flag is a negative, so it must be absent exactly when the panel takes focus.
        // WA_ShowWithoutActivating goes with it, so that showing such a panel does not ask for
        // activation either.
        EXPECT_EQ(!(made.windowFlags() & Qt::WindowDoesNotAcceptFocus), c.acceptsFocus);
        EXPECT_EQ(made.testAttribute(Qt::WA_ShowWithoutActivating), !c.acceptsFocus);
        EXPECT_EQ(bool(made.windowFlags() & Qt::WindowTransparentForInput), c.passesClicks);
        EXPECT_TRUE(made.testAttribute(Qt::WA_TranslucentBackground));
        // Construction shows nothing, and alpha starts at 0, from which the first present fades
        // in.
        EXPECT_FALSE(made.isVisible());
        EXPECT_EQ(made.alpha(), 0);
    }
}

TEST_F(HUDPanelTest, FadesInAndOutOverTheirTimes) {
    struct Case {
        bool reduced;
        double in;
        double out;
    };
    // Both cases use the same panel, so the second also depends on the first dismiss having left
    // it hidden at alpha 0.
    for (const Case c : {Case{false, 0.16, 0.22}, Case{true, 0.1, 0.1}}) {
        SCOPED_TRACE(c.reduced);
        panel.present(frame, c.reduced);
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(panel.geometry(), frame);
        settle(seconds(c.in / 2));
        EXPECT_GT(panel.alpha(), 0.1);
        EXPECT_LT(panel.alpha(), 1);
        // Together with the half above this comes to 0.18 s of a 0.16 s fade, or 0.12 s of a 0.1 s
        // one: just past the end.
        settle(seconds(c.in / 2 + 0.02));
        EXPECT_EQ(panel.alpha(), 1);
        EXPECT_FALSE(panel.fading());

        int completions = 0;
        panel.dismiss(c.reduced, [&] { ++completions; });
        // Stops 0.03 s short of the end, at 0.19 s or 0.07 s; the 0.05 s that follow carry it 0.02
        // s past.
        settle(seconds(c.out - 0.03));
        EXPECT_TRUE(panel.isVisible());
        EXPECT_EQ(completions, 0) << "not before the fade ends";
        settle(seconds(0.05));
        EXPECT_FALSE(panel.isVisible());
        EXPECT_EQ(panel.alpha(), 0);
        EXPECT_EQ(completions, 1);
    }
}

// With no fade to wait for, the completion runs inside dismiss() itself, which is why nothing
// settles here. A caller that cleans up in the completion is therefore called back before
// dismiss() returns.
TEST_F(HUDPanelTest, DismissingAHiddenPanelCompletesAtOnce) {
    int completions = 0;
    panel.dismiss(false, [&] { ++completions; });
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(panel.isVisible());
}

TEST_F(HUDPanelTest, APresentDuringTheFadeOutBringsThePanelBackFromWhereItWas) {
    panel.present(frame, false);
    settle(seconds(0.3));
    int completions = 0;
    panel.dismiss(false, [&] { ++completions; });
    // Half of the 0.22 s fade-out, so alpha is well away from both ends and a restart from either
    // would show.
    settle(seconds(0.11));
    const double reached = panel.alpha();
    ASSERT_GT(reached, 0.05);
    ASSERT_LT(reached, 0.95);
    panel.present(frame, false);
    // About one frame at 60 Hz. A fade restarted from 0 could not have climbed back to `reached`
    // in so short a time.
    settle(seconds(0.017));
    EXPECT_GE(panel.alpha(), reached) << "it rises from the alpha it had reached, not from 0";
    settle(seconds(1));
    EXPECT_EQ(panel.alpha(), 1);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(completions, 0) << "the overtaken dismiss never completes";
}

TEST_F(HUDPanelTest, PresentingAShownPanelAtItsFrameDoesNoWork) {
    panel.present(frame, false);
    settle(seconds(0.3));
    // Taken after the fade-in has finished, so the fade's own steps cannot be mistaken for work
    // done by the repeated presents.
    const auto work = panel.work();
    for (int i = 0; i < 10; ++i) panel.present(frame, false);
    EXPECT_EQ(panel.work(), work);
    EXPECT_FALSE(panel.fading());

    // A new frame moves it, without fading it again.
    const QRect wider{100, 200, 340, 120};
    panel.present(wider, false);
    // Exactly one more unit of work: the move is counted, and no fade steps follow it.
    EXPECT_EQ(panel.work(), work + 1);
    EXPECT_EQ(panel.geometry(), wider);
    EXPECT_FALSE(panel.fading());
    EXPECT_EQ(panel.alpha(), 1);
}

// On the desktop, as in the program: the desktop hands the keys back from a
// panel that takes none when the platform activates it, and a question shown
// as the panel comes up keeps them.
TEST_F(HUDPanelTest, APanelThatTakesNoKeysLeavesTheKeyWindowItsKeys) {
    auto desktop = std::make_shared<korvix::sim::SimDesktop>(korvix::sim::empty_world(), true);
    auto ports = korvix::sim::connect_app_in_process(desktop);
    // The local variable `desktop` does not hide the namespace here, because lookup before ::
    // ignores variables. The bridge is created before anything is presented and outlives the
    // windows declared after it.
    desktop::DesktopBridge bridge(ports->appWindows(), scheduler);
    // Takes focus, unlike the fixture's `panel`, so it is the key window whose keys are at stake.
    HUDPanel overview({"overlay.overview", "Strip Overview", 0, WindowLevel::floating + 3, true, false});
    int resigned = 0;
    overview.onResignKey = [&] { ++resigned; };
    overview.present({0, 0, 800, 600}, true);
    settle(seconds(0.2));
    ASSERT_EQ(QApplication::activeWindow(), &overview);

    panel.present(frame, false);
    settle(seconds(0.3));
    EXPECT_EQ(QApplication::activeWindow(), &overview);
    // The count also catches a brief loss: keys taken and handed straight back would leave the
    // active window right but still call onResignKey.
    EXPECT_EQ(resigned, 0);

    QWidget other;
    other.show();
    other.activateWindow();
    settle();
    // Shows that the hook does fire, so the 0 above means something.
    EXPECT_EQ(resigned, 1) << "another window taking the keys is a resign";

    // The panel has to be gone first; presenting it while shown at the same frame does nothing and
    // would not test the keys again.
    panel.dismiss(true);
    settle(seconds(0.3));
    panel.present(frame, false);
    // Shown before any time passes, while the panel is still coming up, so the two compete for the
    // keys.
    QWidget question;
    question.show();
    settle(seconds(0.3));
    EXPECT_EQ(QApplication::activeWindow(), &question);
}

TEST_F(HUDPanelTest, GalleryOfOverlaySurfaces) {
    // The radii of the tabs, cheat sheet and change panels listed above, each drawn with and
    // without contrast: six surfaces in all.
    for (double radius : {8.0, 18.0, 22.0}) {
        for (bool contrast : {false, true}) {
            theme::SystemLookCenter::instance().apply({false, contrast, false, false});
            HUDPanel made({"overlay.sample", "Sample", radius, WindowLevel::floating, false, false});
            auto* root = new OverlayRoot(radius, false);
            auto* text = new QLabel("Overlay surface");
            text->setTextFormat(Qt::PlainText);
            text->setAlignment(Qt::AlignCenter);
            root->setContent(text);
            made.install(root);
            // Sized directly and saved without present(), so no fade has to run first.
            made.resize(260, 90);
            const auto files = testing::saveToGallery(
                made, "overlays/surface-r" + std::to_string(int(radius)) + (contrast ? "-contrast" : ""));
            EXPECT_EQ(files.size(), 2u);
        }
    }
}

}  // namespace
}  // namespace korvix_ui::overlays
