// The animated strip demo: its walk while its window is key, the pause when
// it is not or motion is reduced, and a click that ends the walk for good.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/ui/design/strip_stage.h"
#include "app/ui/design/strip_tile_button.h"
#include "app/ui/motion/motion.h"
#include "app/ui/onboarding/strip_demo.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::onboarding {
namespace {

namespace core = korvix_app;
using core::runtime::seconds;

// Gives the index of the first column whose front window is focused, or -1 when there is none. A
// focused window further back in a column is not found, and front() needs each column to hold at
// least one window.
std::int64_t focusedColumn(const StripDemo& demo) {
    const auto& columns = demo.stage()->model().columns;
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].windows.front().focused) return std::int64_t(i);
    return -1;
}

// The demo is a child of root, so it goes when root does. A test that wants a second demo deletes
// the first one before calling make() again.
struct StripDemoTest : testing::UiFixture {
    QWidget root;
    StripDemo* demo = nullptr;

    // Leaves the demo shown but with no active window, so each test chooses when its window
    // becomes key.
    void make(StripDemo::Options options = {}) {
        root.resize(480, 140);
        demo = new StripDemo(options, &root);
        demo->setGeometry(0, 0, 480, 140);
        demo->show();
        root.show();
        settle();
        // Whatever the platform made active on showing, the test decides.
        activate(nullptr);
    }
    void activate(QWidget* window) {
        QApplication::setActiveWindow(window);
        settle();
    }
    // Waits one 1.6 s interval before each sample, so the result has one column per move: walk(3)
    // from column 2 gives 3, 4, 5.
    std::vector<std::int64_t> walk(int moves) {
        std::vector<std::int64_t> seen;
        for (int i = 0; i < moves; ++i) {
            settle(seconds(1.6));
            seen.push_back(focusedColumn(*demo));
        }
        return seen;
    }
    // Runs before the members are destroyed, so the application no longer points at root when root
    // goes.
    ~StripDemoTest() override { QApplication::setActiveWindow(nullptr); }
};

TEST_F(StripDemoTest, WalksTenMovesWhileItsWindowIsKeyThenRests) {
    make();
    EXPECT_EQ(focusedColumn(*demo), 2);
    EXPECT_FALSE(demo->playing()) << "not the key window yet";
    settle(seconds(5));
    EXPECT_EQ(focusedColumn(*demo), 2);

    activate(&root);
    settle(seconds(1.5));
    EXPECT_EQ(focusedColumn(*demo), 2) << "the first move comes 1.6 s after the start";
    settle(seconds(0.1));
    EXPECT_EQ(focusedColumn(*demo), 3);
    // One of the ten moves was used above, so nine remain: the walk turns at column 5, turns again
    // at column 0 and ends at 2, where it began.
    EXPECT_EQ(walk(9), (std::vector<std::int64_t>{4, 5, 4, 3, 2, 1, 0, 1, 2}));
    EXPECT_FALSE(demo->playing());
    settle(seconds(10));
    EXPECT_EQ(focusedColumn(*demo), 2);
    testing::saveToGallery(root, "onboarding/strip-demo");
}

TEST_F(StripDemoTest, LosingKeyStatusStopsTheRunAndRegainingItStartsAFullOne) {
    make();
    activate(&root);
    walk(3);  // 3, 4, 5
    QWidget other;
    other.show();
    activate(&other);
    EXPECT_FALSE(demo->playing());
    settle(seconds(5));
    EXPECT_EQ(focusedColumn(*demo), 5);
    activate(&root);
    EXPECT_EQ(walk(10), (std::vector<std::int64_t>{4, 3, 2, 1, 0, 1, 2, 3, 4, 5})) << "ten moves from where it stood";
}

TEST_F(StripDemoTest, AClickFocusesItsColumnAndEndsTheWalkForGood) {
    make();
    activate(&root);
    settle(seconds(1.6));
    auto* five = root.findChild<design::StripTileButton*>(QStringLiteral("strip.window.5"));
    ASSERT_NE(five, nullptr);
    five->click();
    settle();
    EXPECT_EQ(focusedColumn(*demo), 5);
    EXPECT_FALSE(demo->playing());
    QWidget other;
    other.show();
    activate(&other);
    activate(&root);
    settle(seconds(20));
    EXPECT_EQ(focusedColumn(*demo), 5);
}

TEST_F(StripDemoTest, StaysStillWithReducedMotionOrWithoutAutoplayButTakesClicks) {
    make({.autoplays = false});
    activate(&root);
    settle(seconds(5));
    EXPECT_EQ(focusedColumn(*demo), 2);
    // Without this the first demo would stay under root, and the findChild call below could return
    // one of its buttons.
    delete demo;

    // Set before the second demo is built. That demo has the default options, which do walk in the
    // first test, so its stillness comes from the motion setting.
    motion::setMotionRoot(&root, true);
    make();
    activate(&root);
    settle(seconds(5));
    EXPECT_EQ(focusedColumn(*demo), 2);
    root.findChild<design::StripTileButton*>(QStringLiteral("strip.window.0"))->click();
    settle();
    EXPECT_EQ(focusedColumn(*demo), 0);

    // Reduced motion switched off: a run starts.
    motion::setMotionRoot(&root, false);
    demo->refreshPlayback();
    EXPECT_FALSE(demo->playing()) << "not after a click";
}

}  // namespace
}  // namespace korvix_ui::onboarding
