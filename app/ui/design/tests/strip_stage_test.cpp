/*
 * Checks a minimap of a scrolling strip of windows: which windows get tile buttons, where the
 * tiles lie, how they glide when the strip scrolls, and the glow behind the focused column. The
 * shared model carries a viewport, and the stage lays itself out from it; without one it hosts a
 * StripPreview instead. Clicks are collected in the fixture, and system looks are switched through
 * SystemLookCenter to compare a stage before and after.
 */
#include "app/ui/design/strip_stage.h"

#include <gtest/gtest.h>

#include "app/ui/design/strip_preview.h"
#include "app/ui/design/strip_tile_button.h"
#include "app/ui/design/tests/design_test_support.h"
#include "app/ui/motion/motion.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/ui_fixture.h"
#include "app/ui/theme/theme.h"

namespace korvix_ui::design {
namespace {

using korvix_app::runtime::seconds;
using korvix_app::strip::StripModel;

// The select callback captures the fixture, so a stage must be gone before it. The stages are
// locals or children of a local root, which are destroyed first.
struct StripStageTest : testing::UiFixture {
    std::vector<std::int64_t> selected;
    StripStage::Options options(bool select, bool branded = true) {
        StripStage::Options o;
        o.iconSize = 24;
        o.showsNames = true;
        o.branded = branded;
        if (select) o.onSelect = [this](std::int64_t id) { selected.push_back(id); };
        return o;
    }
    // Looks tiles up by object name. StripPreview names its tiles the same way, so this also finds
    // them when the preview stands in for the stage.
    static StripTileButton* tile(QWidget& stage, std::int64_t id) {
        return find<StripTileButton>(stage, QString("strip.window.%1").arg(id));
    }
};

// Two columns the display shows and one scrolled half off it; the second is a
// tabbed pair, the third a stack of two.
StripModel stageTestModel() {
    StripModel model;
    model.viewport = StripModel::Viewport{0, 1512, 945};
    // Columns are placed along the strip by start and weight with 14 between them: a ends at 700,
    // b runs from 714 to 1214, and c from 1228 to 1828. With the display ending at 1512, c shows
    // 284 of its 600.
    auto column = [](std::string id, double start, double weight, std::vector<StripModel::Window> windows) {
        StripModel::Column c;
        c.id = std::move(id);
        c.start = start;
        c.weight = weight;
        c.windows = std::move(windows);
        return c;
    };
    model.columns = {
        column("a", 0, 700, {{1, "com.apple.Safari", "safari", "Safari", true}}),
        column("b", 714, 500, {{2, "com.apple.Notes", "note.text", "Notes", false},
                               {3, "com.apple.mail", "envelope", "Mail", false}}),
        column("c", 1228, 600, {{4, "com.apple.Terminal", "terminal", "Terminal", false},
                                {5, "com.apple.dt.Xcode", "macwindow", "Xcode", false}}),
    };
    model.columns[1].tabbed = true;
    // Neither tab is focused, so this selection decides that window 3 is drawn and window 2 stays
    // hidden.
    model.columns[1].selectedWindowID = 3;
    return model;
}

TEST_F(StripStageTest, TilesAreButtonsOnlyWithASelectActionAndATabbedColumnShowsItsFrontWindow) {
    StripStage stage(stageTestModel(), options(true));
    stage.resize(600, 200);
    stage.show();
    EXPECT_EQ(stage.accessibleName(), QString("Workspace minimap"));
    for (std::int64_t id : {1, 3, 4, 5}) EXPECT_TRUE(tile(stage, id)) << id;
    EXPECT_EQ(tile(stage, 2), nullptr);  // behind the tab in front
    // Counts run over the windows of all columns, hidden tabs included: window 2 has no tile, yet
    // Mail is still number 3 of 5.
    EXPECT_EQ(tile(stage, 3)->accessibleName(), QString("Mail, window 3 of 5"));
    // Stacked windows share their column top to bottom.
    EXPECT_LT(tile(stage, 4)->geometry().bottom(), tile(stage, 5)->geometry().top());
    tile(stage, 4)->click();
    EXPECT_EQ(selected, (std::vector<std::int64_t>{4}));
    testing::saveToGallery(stage, "design/strip-stage-branded");

    StripStage inert(stageTestModel(), options(false, false));
    inert.resize(600, 200);
    inert.show();
    EXPECT_EQ(tile(inert, 1), nullptr);
    testing::saveToGallery(inert, "design/strip-stage-plain");

    // The first argument asks for a vertical strip, so the stage is given an upright shape for its
    // picture.
    auto vertical = StripModel::sample(true, 2);
    StripStage upright(vertical, options(false));
    upright.resize(200, 300);
    upright.show();
    testing::saveToGallery(upright, "design/strip-stage-vertical");
}

TEST_F(StripStageTest, WithoutAViewportTheCompactPreviewStandsIn) {
    auto model = stageTestModel();
    // Dropping the viewport takes away what the stage lays its columns out by, so stageLayout() is
    // empty until a model with a viewport comes back.
    model.viewport.reset();
    StripStage stage(model, options(true));
    stage.resize(300, 120);
    stage.show();
    auto* preview = stage.findChild<StripPreview*>();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->geometry(), stage.rect());
    EXPECT_FALSE(stage.stageLayout());
    EXPECT_EQ(stage.accessibleName(), QString("Workspace minimap"));
    ASSERT_TRUE(tile(stage, 1));
    // The click lands on a tile of the inner preview and still reaches the callback that was given
    // to the stage.
    tile(stage, 1)->click();
    EXPECT_EQ(selected, (std::vector<std::int64_t>{1}));
    testing::saveToGallery(stage, "design/strip-stage-without-viewport");
    // Geometry arrives: the stage proper again.
    stage.setModel(stageTestModel());
    // A widget handed to deleteLater remains a child until its deferred delete event is handled.
    // Sending those events now lets the findChild below see the final state without an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(stage.stageLayout());
    EXPECT_EQ(stage.findChild<StripPreview*>(), nullptr);
}

TEST_F(StripStageTest, ChangesOfTheStripGlideUnlessMotionIsReduced) {
    QWidget root;
    motion::setMotionRoot(&root, false);
    auto* stage = new StripStage(stageTestModel(), options(true), &root);
    stage->resize(600, 200);
    root.show();
    // Kept as the resting place for a viewport start of 0, which the last check expects again.
    const QRect before = tile(*stage, 1)->geometry();
    auto scrolled = stageTestModel();
    scrolled.viewport->start = 700;  // the strip scrolled one column on
    stage->setModel(scrolled);
    settle(seconds(0.1));
    const QRect midway = tile(*stage, 1)->geometry();
    EXPECT_LT(midway.x(), before.x());
    // The later position must lie left of the midway one, which shows that the tile was still
    // moving at 0.1 seconds and had not jumped.
    settle(seconds(1));
    const QRect after = tile(*stage, 1)->geometry();
    EXPECT_LT(after.x(), midway.x());

    // Reduced motion comes on between two models, so going back to start 0 must put the tile at
    // its first place with no time passing.
    theme::SystemLookCenter::instance().apply({false, false, false, true});
    stage->setModel(stageTestModel());
    EXPECT_EQ(tile(*stage, 1)->geometry(), before);
}

TEST_F(StripStageTest, TheGlowUnderTheFocusedColumnGoesWithReducedTransparency) {
    StripStage stage(stageTestModel(), options(false));
    stage.resize(600, 200);
    stage.show();
    const auto layout = *stage.stageLayout();
    // Column 0 holds the focused window. Its rectangle comes from the stage's own layout, so the
    // sample point follows if the layout's proportions change.
    const auto r = layout.rect(stage.model().columns[0]);
    // Between the focused tile's top and the screen's edge, where only the screen and the glow lie.
    const double x = r.x + r.width / 2, y = r.y - 2.5;
    const QColor glowing = probe::pixelAt(probe::renderWidget(stage), x, y);
    // The third flag reduces transparency. The same stage is rendered again, so the glow is what
    // differs at the sampled point.
    theme::SystemLookCenter::instance().apply({false, false, true, false});
    const QColor plain = probe::pixelAt(probe::renderWidget(stage), x, y);
    // Blue minus red measures the tint and not the brightness. The glow has to raise it by more
    // than 4 steps, so a plain change in lightness does not pass.
    EXPECT_GT(glowing.blue() - glowing.red(), plain.blue() - plain.red() + 4)
        << glowing.name().toStdString() << " " << plain.name().toStdString();
    StageGround ground(14);
    ground.resize(320, 140);
    ground.show();
    testing::saveToGallery(ground, "design/stage-ground-opaque");
    // Puts the default settings back, so the second picture shows the same ground without the
    // reduced transparency of the first.
    theme::SystemLookCenter::instance().apply({});
    testing::saveToGallery(ground, "design/stage-ground");
}

}  // namespace
}  // namespace korvix_ui::design
