/*
 * Exercises a painted scene in two ways. Animated values are read back through settle(),
 * shownFocus() and pointer() while the fixture lets time pass, and still pictures are rendered
 * into images and compared pixel by pixel. Hover and leave events are built by hand and sent
 * straight to the widget, so no real pointer takes part. Where a test turns on reduced motion, it
 * does so on a root widget that the scene is a child of.
 */
#include "app/ui/design/brand_scene.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include "app/ui/design/brand_link.h"
#include "app/ui/design/tests/design_test_support.h"
#include "app/ui/motion/motion.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {
namespace {

using korvix_app::brand::PointerOffset;
using korvix_app::runtime::seconds;

// Focus starts on 1, so a test that moves it to 2 can catch the shown focus at a fraction in
// between.
BrandScene::Options brandOnboardingScene() {
    BrandScene::Options o;
    o.panes = 7;
    o.focus = 1;
    o.clearShare = 0;
    o.centreShare = 0.5;
    return o;
}

// sendEvent runs the handler before it returns, so the scene has seen the move by the next
// statement. With no button held this is a hover and not a drag.
void brandHover(QWidget& target, QPointF at) {
    QMouseEvent event(QEvent::MouseMove, at, target.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

void brandLeave(QWidget& target) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(&target, &event);
}

struct BrandSceneTest : testing::UiFixture {};

// Two functions share a name here: the fixture's settle() lets time pass, while scene.settle()
// reads how far the row has come, from 0 to 1. Hiding and showing again must start the glide over,
// though the first one had reached exactly 1.
TEST_F(BrandSceneTest, TheRowGlidesIntoPlaceEachTimeTheSceneComesOnScreen) {
    BrandScene scene(brandOnboardingScene());
    scene.resize(800, 500);
    scene.show();
    settle();
    EXPECT_LT(scene.settle(), 0.1);
    settle(seconds(1));
    EXPECT_GT(scene.settle(), 0.5);
    EXPECT_LT(scene.settle(), 1);
    settle(seconds(3.1));
    EXPECT_EQ(scene.settle(), 1);
    testing::saveToGallery(scene, "design/brand-scene");
    scene.hide();
    scene.show();
    settle();
    EXPECT_LT(scene.settle(), 0.1);
}

TEST_F(BrandSceneTest, AnotherFocusGlidesTheRowAcrossUnlessMotionIsReduced) {
    QWidget root;
    motion::setMotionRoot(&root, false);
    auto* scene = new BrandScene(brandOnboardingScene(), &root);
    scene->setFocusPane(2);
    settle(seconds(0.1));
    EXPECT_GT(scene->shownFocus(), 1);
    EXPECT_LT(scene->shownFocus(), 2);
    settle(seconds(1));
    EXPECT_EQ(scene->shownFocus(), 2);
    // No time passes between this switch and the last check, so the new focus has to be taken over
    // inside setFocusPane itself.
    motion::setMotionRoot(&root, true);
    scene->setFocusPane(1);
    EXPECT_EQ(scene->shownFocus(), 1);
}

TEST_F(BrandSceneTest, TheKeyWindowsSceneLeansWithThePointerAndEasesBackWhenItLeaves) {
    BrandScene scene(brandOnboardingScene());
    scene.resize(800, 500);
    scene.show();
    QApplication::setActiveWindow(&scene);
    ASSERT_TRUE(scene.isActiveWindow());
    // The top right corner of the 800 by 500 scene stands for the offset {1, -1}: x grows to the
    // right, y downwards, and a corner gives the full lean.
    brandHover(scene, {800, 0});
    settle(seconds(0.1));
    EXPECT_GT(scene.pointer().x, 0.2);
    EXPECT_LT(scene.pointer().x, 1);
    settle(seconds(0.3));
    EXPECT_EQ(scene.pointer(), (PointerOffset{1, -1}));
    brandLeave(scene);
    settle(seconds(0.4));
    EXPECT_EQ(scene.pointer(), (PointerOffset{0, 0}));

    // Not the key window: hovering leaves the offset as it was.
    brandHover(scene, {0, 500});
    // Lets the lean reach {-1, 1} while the window is still active, so the final check has a value
    // to hold that differs from both rest and the ignored hover.
    settle(seconds(0.4));
    QApplication::setActiveWindow(nullptr);
    brandHover(scene, {800, 500});
    brandLeave(scene);
    settle(seconds(0.4));
    EXPECT_EQ(scene.pointer(), (PointerOffset{-1, 1}));
}

TEST_F(BrandSceneTest, UnderReducedMotionTheRowStandsAndThePointerHasNoEffect) {
    QWidget root;
    motion::setMotionRoot(&root, true);
    auto* scene = new BrandScene(brandOnboardingScene(), &root);
    root.resize(800, 500);
    scene->resize(800, 500);
    root.show();
    // The scene is a child here, so it is its root that becomes the active window.
    QApplication::setActiveWindow(&root);
    settle();
    EXPECT_EQ(scene->settle(), 1);
    brandHover(*scene, {800, 0});
    settle(seconds(1));
    EXPECT_EQ(scene->pointer(), (PointerOffset{0, 0}));
}

TEST_F(BrandSceneTest, ARightToLeftSceneIsTheMirrorImage) {
    // The input is lopsided on purpose: a focus off the middle of seven panes and a pointer to one
    // side make a drawing that ignores rtl differ clearly from the mirrored one.
    korvix_app::brand::BrandSceneInput input;
    input.panes = 7;
    input.focus = 2;
    input.clearShare = 0.3;
    input.pointer = {0.4, 0.2};
    const auto look = theme::Appearance::light();
    auto draw = [&](bool rtl) {
        return probe::renderPainting(QSize(400, 250), [&](QPainter& p) {
            BrandScene::paint(p, QRectF(0, 0, 400, 250), input, look, rtl);
        }, 1);
    };
    // Drawn at ratio 1, so logical points and pixels coincide. Taking one pixel in three each way
    // gives 84 rows of 134, or 11256 samples, of which fewer than 40 may differ.
    const QImage ltr = draw(false), rtl = draw(true);
    const QImage mirrored = ltr.mirrored(true, false);
    int differing = 0;
    for (int y = 0; y < 250; y += 3)
        for (int x = 0; x < 400; x += 3)
            if (!probe::near(mirrored.pixelColor(x, y), rtl.pixelColor(x, y), 24)) ++differing;
    EXPECT_LT(differing, 40);  // antialiased edges only
}

TEST_F(BrandSceneTest, TheMarkShowsItsShadowFromFortyEightPoints) {
    auto shade = [](double size) {
        QImage image = probe::renderPainting(QSize(int(size), int(size)), [&](QPainter& p) {
            LiftMark::paint(p, QRectF(0, 0, size, size));
        });
        // Below the lifted column, inside the empty slot it left (design units 512, 655).
        return probe::pixelAt(image, (512 - 100) * size / 824, (655 - 100) * size / 824).lightness();
    };
    // At size 48 the sampled point is (24, 32.3). The shadow must darken it by more than 8 steps
    // of lightness against size 47, which is more than the slight shift in scale should account
    // for.
    EXPECT_LT(shade(48), shade(47) - 8);
    for (double size : {30.0, 47.0, 48.0, 128.0}) {
        LiftMark mark(size);
        EXPECT_EQ(mark.size(), QSize(int(size), int(size)));
        testing::saveToGallery(mark, "design/lift-mark-" + std::to_string(int(size)));
    }
}

TEST_F(BrandSceneTest, ALinkButtonIsPlainInTheLinkColourOfEachAppearance) {
    QPushButton button("Learn more");
    brandLink(&button);
    EXPECT_TRUE(button.isFlat());
    EXPECT_EQ(button.property("korvix.role").toString(), QString("link"));
    EXPECT_TRUE(button.styleSheet().contains(theme::Theme::link().resolve(theme::Appearance::light()).name()));
    // The first flag turns the look dark. brandLink is not called again, so the button has to
    // restyle itself when the look changes.
    theme::SystemLookCenter::instance().apply({true, false, false, false});
    EXPECT_TRUE(button.styleSheet().contains(theme::Theme::link().resolve(theme::Appearance::dark()).name()));
    button.adjustSize();
    testing::saveToGallery(button, "design/brand-link");
}

}  // namespace
}  // namespace korvix_ui::design
