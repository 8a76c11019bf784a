/*
 * Drives the preview with presses, moves and releases sent directly to its tiles, and collects
 * what it reports in the fixture's two lists. Time is stepped by hand to catch glides and the drop
 * line midway. Most tests use a width of 308, which gives three columns of 100 with 4 between
 * them, at x 0, 104 and 208. The preview only asks for a move; a new order reaches it through
 * setModel.
 */
#include "app/ui/design/strip_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <algorithm>

#include "app/ui/design/strip_tile_button.h"
#include "app/ui/motion/motion.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::design {
namespace {

using korvix_app::runtime::seconds;
using korvix_app::strip::StripModel;

// Window ids run from 1 to 3 while the column ids start at g0. The middle window, Notes, is the
// focused one, which is why its tile is expected to be checked.
StripModel previewTestModel() {
    StripModel model;
    const char* names[] = {"Safari", "Notes", "Terminal"};
    const char* bundles[] = {"com.apple.Safari", "com.apple.Notes", "com.apple.Terminal"};
    for (int i = 0; i < 3; ++i) {
        StripModel::Column c;
        c.id = "g" + std::to_string(i);
        c.weight = 100;
        c.windows = {{i + 1, bundles[i], "macwindow", names[i], i == 1}};
        model.columns.push_back(c);
    }
    return model;
}

// `at` in the coordinates of `target`'s top-level parent (the preview).
void previewSendMouse(QWidget* target, QEvent::Type type, QPointF point) {
    // Points are given in the preview's coordinates and mapped when sent, so they stay right
    // wherever the tile stands at that moment. The tile must be a direct child of the preview,
    // since mapFrom starts from its parent.
    const QPointF at = target->mapFrom(target->parentWidget(), point);
    // Qt's convention for mouse events: a move names no button as its cause but lists the held
    // ones, and a release no longer lists the button let go. Moves sent from here therefore count
    // as drags with the left button.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A press and a release in the middle of the tile.
void previewClick(QWidget* target) {
    // The middle is worked out in the parent's coordinates because previewSendMouse maps it back.
    // Press and release share one point, so there is no distance that could start a drag.
    const QPointF middle = target->mapTo(target->parentWidget(), QPointF(target->width() / 2.0, target->height() / 2.0));
    previewSendMouse(target, QEvent::MouseButtonPress, middle);
    previewSendMouse(target, QEvent::MouseButtonRelease, middle);
}

// The callbacks write into this fixture, so a preview must not outlive it. Previews here are
// locals of a test body or children of a local root, which go first.
struct StripPreviewTest : testing::UiFixture {
    std::vector<std::int64_t> selected;
    std::vector<std::pair<std::int64_t, std::int64_t>> moved;

    StripPreview::Options options(bool select = true, bool move = true) {
        StripPreview::Options o;
        o.spacing = 4;
        o.iconSize = 20;
        // A flag that is false leaves its callback unset, and the preview takes that as the action
        // not being offered.
        if (select) o.onSelect = [this](std::int64_t id) { selected.push_back(id); };
        if (move) o.onMove = [this](std::int64_t id, std::int64_t position) { moved.emplace_back(id, position); };
        return o;
    }
    // Gives null when the preview has no tile button for that window, which several tests rely on
    // to show that a window is not drawn or cannot be clicked.
    static StripTileButton* tile(QWidget& preview, std::int64_t id) {
        return find<StripTileButton>(preview, QString("strip.window.%1").arg(id));
    }
};

TEST_F(StripPreviewTest, DraggingTheFirstColumnPastTheOthersMakesRoomAndAsksForPositionThree) {
    StripPreview preview(previewTestModel(), options());
    preview.resize(308, 60);  // three columns of 100 with 4 between
    preview.show();
    auto* first = tile(preview, 1);
    auto* second = tile(preview, 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->geometry().x(), 104);
    EXPECT_EQ(second->accessibleName(), QString("Notes, window 2 of 3"));
    EXPECT_TRUE(second->isChecked());

    previewSendMouse(first, QEvent::MouseButtonPress, {50, 30});
    previewSendMouse(first, QEvent::MouseMove, {53, 30});  // under the threshold: no drag yet
    EXPECT_FALSE(preview.drag());
    // The offset is measured from the press at 50 and not from the last move at 53: 310 - 50 =
    // 260.
    previewSendMouse(first, QEvent::MouseMove, {50 + 260, 30});
    ASSERT_TRUE(preview.drag());
    EXPECT_EQ(preview.drag()->offset, 260);
    // The drop line fades in as the others glide aside.
    settle(seconds(0.1));
    EXPECT_GT(preview.dropLineOpacity(), 0);
    EXPECT_LT(preview.dropLineOpacity(), 1);
    testing::saveToGallery(preview, "design/strip-preview-drop-line-fading-in");
    settle(seconds(1));
    EXPECT_EQ(preview.dropLineOpacity(), 1);
    // Columns 1 and 2 made room: back by the first column's length plus the spacing.
    EXPECT_EQ(second->geometry().x(), 0);
    // Column 3 gives up the dragged column's 100 and one spacing of 4: 208 - 104 = 104.
    EXPECT_EQ(tile(preview, 3)->geometry().x(), 104);
    testing::saveToGallery(preview, "design/strip-preview-dragging");

    previewSendMouse(first, QEvent::MouseButtonRelease, {50 + 260, 30});
    EXPECT_EQ(moved, (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 3}}));
    EXPECT_TRUE(selected.empty());  // the drag's release is no click
    EXPECT_FALSE(first->isDown());
    // The preview does not reorder by itself: everything glides back, the line fades out.
    settle(seconds(0.1));
    EXPECT_GT(preview.dropLineOpacity(), 0);
    EXPECT_LT(preview.dropLineOpacity(), 1);
    settle(seconds(1));
    EXPECT_EQ(preview.dropLineOpacity(), 0);
    EXPECT_EQ(second->geometry().x(), 104);
    EXPECT_EQ(first->geometry().x(), 0);
}

TEST_F(StripPreviewTest, AClickWithinAFifthOfASecondOfADragSelectsNothing) {
    StripPreview preview(previewTestModel(), options());
    preview.resize(308, 60);
    preview.show();
    auto* first = tile(preview, 1);
    previewSendMouse(first, QEvent::MouseButtonPress, {50, 30});
    // The pointer moves 40 down and not at all along the row. That is far enough to start a drag,
    // yet the column's place in the order stays the same, so no move is reported.
    previewSendMouse(first, QEvent::MouseMove, {50, 30 + 40});  // across the axis: a drag onto its own place
    previewSendMouse(first, QEvent::MouseButtonRelease, {50, 70});
    EXPECT_TRUE(moved.empty());  // dropped on its own place
    EXPECT_TRUE(preview.justDragged());
    previewClick(tile(preview, 3));
    EXPECT_TRUE(selected.empty());
    // Time adds up from the release: a click at 0.19 seconds is still swallowed, and one at 0.21
    // goes through.
    settle(seconds(0.19));
    previewClick(tile(preview, 3));
    EXPECT_TRUE(selected.empty());
    settle(seconds(0.02));
    EXPECT_FALSE(preview.justDragged());
    previewClick(tile(preview, 3));
    EXPECT_EQ(selected, (std::vector<std::int64_t>{3}));
}

TEST_F(StripPreviewTest, WithoutAMoveActionClicksReachTheTilesAndNothingDrags) {
    StripPreview preview(previewTestModel(), options(true, false));
    preview.resize(308, 60);
    preview.show();
    auto* first = tile(preview, 1);
    previewSendMouse(first, QEvent::MouseButtonPress, {50, 30});
    previewSendMouse(first, QEvent::MouseMove, {250, 30});
    EXPECT_FALSE(preview.drag());
    // Back over the tile before the release, because a Qt button counts a click only when the
    // button is let go inside it.
    previewSendMouse(first, QEvent::MouseMove, {50, 30});
    previewSendMouse(first, QEvent::MouseButtonRelease, {50, 30});
    EXPECT_EQ(selected, (std::vector<std::int64_t>{1}));
    // Without a select action the tiles are not buttons at all.
    StripPreview inert(previewTestModel(), options(false, true));
    inert.resize(308, 60);
    inert.show();
    EXPECT_EQ(tile(inert, 1), nullptr);
    EXPECT_EQ(inert.accessibleName(), QString("Workspace minimap"));
    testing::saveToGallery(inert, "design/strip-preview");
}

TEST_F(StripPreviewTest, UnderReducedMotionTheDroppedColumnSnapsBackAtOnce) {
    // The fourth flag asks for reduced motion. The motion root below is given false, so it is this
    // system setting alone that stops the glides, and the checks that follow run without letting
    // time pass.
    theme::SystemLookCenter::instance().apply({false, false, false, true});
    QWidget root;
    motion::setMotionRoot(&root, false);
    auto* preview = new StripPreview(previewTestModel(), options(), &root);
    preview->resize(308, 60);
    root.show();
    auto* first = tile(*preview, 1);
    previewSendMouse(first, QEvent::MouseButtonPress, {50, 30});
    previewSendMouse(first, QEvent::MouseMove, {310, 30});
    EXPECT_EQ(tile(*preview, 2)->geometry().x(), 0);  // made room without gliding
    EXPECT_EQ(preview->dropLineOpacity(), 1) << "and the drop line shows at once";
    previewSendMouse(first, QEvent::MouseButtonRelease, {310, 30});
    EXPECT_EQ(preview->dropLineOpacity(), 0);
    EXPECT_EQ(first->geometry().x(), 0);
    EXPECT_EQ(tile(*preview, 2)->geometry().x(), 104);
    // A new order from the caller is shown at once too.
    auto next = previewTestModel();
    // Rotating by one puts window 1 last, behind two columns: 2 * (100 + 4) = 208.
    std::rotate(next.columns.begin(), next.columns.begin() + 1, next.columns.end());
    preview->setModel(next);
    // `first` was looked up before setModel, so this also shows that a window's tile widget is
    // kept when the order changes.
    EXPECT_EQ(first->geometry().x(), 208);
}

TEST_F(StripPreviewTest, ANewOrderGlidesIntoPlace) {
    StripPreview preview(previewTestModel(), options());
    preview.resize(308, 60);
    preview.show();
    auto next = previewTestModel();
    std::rotate(next.columns.begin(), next.columns.begin() + 1, next.columns.end());
    preview.setModel(next);
    auto* first = tile(preview, 1);
    // Right after the new model the tile still stands at its old place, as the glide starts from
    // where the tile was shown.
    EXPECT_EQ(first->geometry().x(), 0);
    settle(seconds(0.1));
    EXPECT_GT(first->geometry().x(), 0);
    EXPECT_LT(first->geometry().x(), 208);
    settle(seconds(1));
    EXPECT_EQ(first->geometry().x(), 208);
}

TEST_F(StripPreviewTest, AFixedLayoutDrawsOnlyFramedColumnsAndCannotBeDragged) {
    auto model = previewTestModel();
    // Frames are fractions of the preview. In 200 by 100, {0.5, 0, 0.5, 0.5} becomes the rectangle
    // (100, 0, 100, 50), with no spacing taken off.
    model.columns[0].spatialFrame = korvix_app::geometry::Rect{0, 0, 0.5, 1};
    model.columns[2].spatialFrame = korvix_app::geometry::Rect{0.5, 0, 0.5, 0.5};
    model.columns[2].tabbed = true;
    // Window 9 joins window 3 in a tabbed column. No tab is selected and neither window is
    // focused, and the first of the two is the one drawn.
    model.columns[2].windows.push_back({9, "com.apple.mail", "envelope", "Mail", false});
    StripPreview preview(model, options());
    preview.resize(200, 100);
    preview.show();
    EXPECT_EQ(tile(preview, 2), nullptr);  // no frame, not drawn
    EXPECT_EQ(tile(preview, 9), nullptr);  // behind the tab in front
    ASSERT_TRUE(tile(preview, 3));
    EXPECT_EQ(tile(preview, 3)->geometry(), QRect(100, 0, 100, 50));
    previewSendMouse(tile(preview, 1), QEvent::MouseButtonPress, {50, 50});
    // A move of 100 along the row is well past what starts a drag in the tests above, so it is the
    // fixed layout that prevents one here.
    previewSendMouse(tile(preview, 1), QEvent::MouseMove, {150, 50});
    EXPECT_FALSE(preview.drag());
    previewSendMouse(tile(preview, 1), QEvent::MouseButtonRelease, {150, 50});
    EXPECT_TRUE(moved.empty());
    testing::saveToGallery(preview, "design/strip-preview-fixed");
}

}  // namespace
}  // namespace korvix_ui::design
