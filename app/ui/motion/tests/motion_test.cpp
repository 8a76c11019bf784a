/*
 * Checks the rules for reduced motion, the tween that plays an animation, the system look and the
 * saving of gallery pictures. The tween tests install a manual scheduler as both clock and
 * executor, so that time passes only when a test advances it. Several tests change state shared by
 * the whole process, and they put it back through a scope object, a fixture's destructor or a last
 * call.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QApplication>
#include <memory>
#include <vector>

#include "app/core/runtime/manual_scheduler.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/motion/motion.h"
#include "app/ui/motion/tween.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/theme/system_look.h"

namespace korvix_ui::motion {
namespace {

using korvix_app::runtime::ManualScheduler;
using korvix_app::runtime::seconds;
using theme::SystemLook;
using theme::SystemLookCenter;

// Applies a look for the length of a scope. The destructor goes back to the default look, not to
// the one before, so these scopes are not meant to be nested.
struct LookScope {
    explicit LookScope(SystemLook look) { SystemLookCenter::instance().apply(look); }
    ~LookScope() { SystemLookCenter::instance().apply({}); }
};

TEST(Motion, ReducedIsTheRootsOwnSettingOrTheSystems) {
    struct Case {
        bool hasRoot;
        bool appSetting;
        bool system;
        bool reduced;
    };
    // The values are root, application setting, system setting and expected result. The first case
    // has the system asking for less motion but no root, and the result is still full motion.
    for (Case c : {Case{false, false, true, false}, Case{true, true, false, true}, Case{true, false, true, true},
                   Case{true, false, false, false}, Case{true, true, true, true}}) {
        LookScope look({.reduceMotion = c.system});
        QWidget root;
        auto* child = new QLabel(&root);
        if (c.hasRoot) setMotionRoot(&root, c.appSetting);
        EXPECT_EQ(motionReduced(child), c.reduced) << c.hasRoot << c.appSetting << c.system;
        EXPECT_EQ(motionReduced(&root), c.reduced);
    }
}

TEST(Motion, SwitchingTheSystemSettingChangesTheNextDecision) {
    QWidget root;
    setMotionRoot(&root, false);
    EXPECT_FALSE(motionReduced(&root));
    // The root is not marked again: the system's part is read at the time of each question, not
    // stored with the root.
    LookScope look({.reduceMotion = true});
    EXPECT_TRUE(motionReduced(&root));
}

TEST(Motion, EachKindHasItsCurveAndItsReducedForm) {
    using M = theme::Theme::Motion;
    // Turns "no animation" into -1, which no real duration equals, so both outcomes can be
    // compared as plain numbers.
    auto seconds = [](std::optional<theme::Theme::Animation> a) { return a ? a->seconds : -1.0; };
    EXPECT_EQ(seconds(animationFor(AnimationKind::move, false)), M::glide().seconds);
    EXPECT_EQ(seconds(animationFor(AnimationKind::move, true)), -1.0);
    EXPECT_EQ(seconds(animationFor(AnimationKind::settle, false)), M::settle().seconds);
    EXPECT_EQ(seconds(animationFor(AnimationKind::settle, true)), M::fadeFast().seconds);
    EXPECT_EQ(seconds(animationFor(AnimationKind::press, false)), M::snappy().seconds);
    EXPECT_EQ(seconds(animationFor(AnimationKind::press, true)), -1.0);
    EXPECT_EQ(fadeAnimation().seconds, 0.22);
}

TEST(Motion, AnEntranceComesFromSixPointsAwayUnlessReduced) {
    EXPECT_EQ(enterOffset(false, Edge::top), -6);
    EXPECT_EQ(enterOffset(false, Edge::bottom), 6);
    EXPECT_EQ(enterOffset(false, Edge::leading), 6);
    EXPECT_EQ(enterOffset(true, Edge::top), 0);
    EXPECT_EQ(enterOffset(true, Edge::bottom), 0);
}

struct TweenTest : ::testing::Test {
    ManualScheduler scheduler;
    TweenTest() { AnimationDriver::install(scheduler, scheduler); }
    // Uninstalls while the scheduler still exists, since the member is destroyed after this body.
    // The switch for finishing at once is not touched by uninstall(), so it needs its own reset.
    ~TweenTest() override {
        AnimationDriver::uninstall();
        AnimationDriver::setFinishImmediately(false);
    }
};

TEST_F(TweenTest, StepsAlongItsCurveInVirtualTimeAndEndsOnce) {
    Tween tween;
    std::vector<double> frames;
    int done = 0;
    tween.start(theme::Theme::Motion::fade(), [&](double p) { frames.push_back(p); }, [&] { ++done; });
    EXPECT_TRUE(frames.empty()) << "nothing moves before time does";
    // The fade lasts 0.22 s. At 0.1 s it must be under way, and 0.2 s later, at 0.3 s, it must
    // have ended with exactly 1.0.
    scheduler.advanceBy(seconds(0.1));
    ASSERT_FALSE(frames.empty());
    EXPECT_GT(frames.back(), 0.0);
    EXPECT_LT(frames.back(), 1.0);
    EXPECT_EQ(done, 0);
    EXPECT_TRUE(tween.running());
    scheduler.advanceBy(seconds(0.2));
    EXPECT_EQ(frames.back(), 1.0);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(tween.running());
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    scheduler.advanceBy(seconds(1));
    EXPECT_EQ(done, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no frame is left waiting";
}

TEST_F(TweenTest, NoAnimationOrTheTestSwitchEndsAtOnce) {
    for (bool viaSwitch : {false, true}) {
        // Two ways to the same end: first no animation with the switch off, then a real one with
        // the switch on. Either way start() itself delivers the single frame 1.0 and the end
        // callback, and leaves nothing scheduled.
        AnimationDriver::setFinishImmediately(viaSwitch);
        Tween tween;
        std::vector<double> frames;
        int done = 0;
        std::optional<theme::Theme::Animation> animation;
        if (viaSwitch) animation = theme::Theme::Motion::settle();
        tween.start(animation, [&](double p) { frames.push_back(p); }, [&] { ++done; });
        EXPECT_EQ(frames, std::vector<double>{1.0});
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(tween.running());
        EXPECT_EQ(scheduler.pendingCount(), 0u);
    }
}

TEST_F(TweenTest, StoppingRestartingOrDestroyingDropsTheOldCallbacks) {
    int oldFrames = 0, oldDone = 0, newDone = 0;
    Tween tween;
    tween.start(theme::Theme::Motion::glide(), [&](double) { ++oldFrames; }, [&] { ++oldDone; });
    scheduler.advanceBy(seconds(0.05));
    const int framesBefore = oldFrames;
    // Restarting a tween under way replaces both callbacks. The old end callback is dropped, not
    // called early, so oldDone stays 0 while the new one runs once.
    tween.start(theme::Theme::Motion::glide(), [](double) {}, [&] { ++newDone; });
    scheduler.advanceBy(seconds(1));
    EXPECT_EQ(oldFrames, framesBefore);
    EXPECT_EQ(oldDone, 0);
    EXPECT_EQ(newDone, 1);

    tween.start(theme::Theme::Motion::glide(), [&](double) { ++oldFrames; }, [&] { ++oldDone; });
    // Stopping is not finishing: the end callback is not called.
    tween.stop();
    scheduler.advanceBy(seconds(1));
    EXPECT_EQ(oldDone, 0);

    auto owned = std::make_unique<Tween>();
    // The first frame deletes the tween from within its own callback. After that callback returns,
    // the tween may not touch its members or call the end callback.
    owned->start(theme::Theme::Motion::glide(), [&](double) { owned.reset(); }, [&] { ++oldDone; });
    scheduler.advanceBy(seconds(1));  // the frame destroys its own tween: nothing runs after it
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(oldDone, 0);
}

TEST_F(TweenTest, FinishJumpsToTheEnd) {
    Tween tween;
    double last = 0;
    int done = 0;
    tween.start(theme::Theme::Motion::settle(), [&](double p) { last = p; }, [&] { ++done; });
    // Both callbacks have run when finish() returns, without any time passing; advancing the clock
    // afterwards must not run the end callback again.
    tween.finish();
    EXPECT_EQ(last, 1.0);
    EXPECT_EQ(done, 1);
    scheduler.advanceBy(seconds(1));
    EXPECT_EQ(done, 1);
}

TEST(SystemLook, ApplyingALookSetsTheAppearanceAndTellsOnlyOnChange) {
    auto& center = SystemLookCenter::instance();
    int changes = 0;
    QObject context;
    // The context object ends the connection when the test does, so the lambda cannot be called
    // once the counter is gone.
    QObject::connect(&center, &SystemLookCenter::changed, &context, [&] { ++changes; });
    center.apply({.dark = true, .increaseContrast = true});
    EXPECT_TRUE(theme::Appearance::current().isDark());
    EXPECT_TRUE(theme::Appearance::current().increasedContrast);
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 128);
    // The same look a second time sends no signal, so the count is still 1. The return to the
    // default look below is the second change, and also leaves a clean start for the tests that
    // follow.
    center.apply({.dark = true, .increaseContrast = true});
    EXPECT_EQ(changes, 1);
    center.apply({});
    EXPECT_FALSE(theme::Appearance::current().isDark());
    EXPECT_EQ(changes, 2);
}

TEST(Gallery, SavesTheViewLightAndDarkAndRestoresTheLook) {
    QLabel label("Gallery");
    // Makes the label paint its background, which is what the comparison of light and dark below
    // measures.
    label.setAutoFillBackground(true);
    label.resize(120, 40);
    auto files = testing::saveToGallery(label, "tests/gallery-check");
    ASSERT_EQ(files.size(), 2u);
    QImage light(QString::fromStdString(files[0].string())), dark(QString::fromStdString(files[1].string()));
    EXPECT_EQ(light.size(), QSize(240, 80)) << "drawn at twice the size";
    // The pixel lies near the corner, so it shows the background and not the text. The first file
    // is the light picture, the second the dark one.
    EXPECT_GT(light.pixelColor(2, 2).lightness(), dark.pixelColor(2, 2).lightness());
    EXPECT_FALSE(theme::systemLook().dark);
}

}  // namespace
}  // namespace korvix_ui::motion
