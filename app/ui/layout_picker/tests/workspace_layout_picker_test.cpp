// The layout picker as drawn: the pictograms' shapes, the cards and what a
// press on one writes, in the compact and the full form.

#include <gtest/gtest.h>

#include <QPushButton>

#include "app/core/engine_link/tests/state_builder.h"
#include "app/ui/layout_picker/layout_glyph.h"
#include "app/ui/layout_picker/layout_mode_card.h"
#include "app/ui/layout_picker/workspace_layout_picker.h"
#include "app/ui/tests/gallery.h"
#include "app/ui/tests/listed_elements.h"
#include "app/ui/tests/ui_fixture.h"

namespace korvix_ui::layout_picker {
namespace {

using korvix_app::settings::LayoutMode;
using korvix_app::settings::LayoutPolicy;
using Kind = LayoutGlyph::Shape::Kind;
using namespace std::chrono_literals;

// Checks the geometry without a painter, at the two glyph sizes the picker uses: 40 × 26 for the
// full form and 34 × 22 for the compact one.
TEST(LayoutGlyph, ShapesAreFractionsOfTheSizeGiven) {
    auto strip = LayoutGlyph::shapes(LayoutMode::strip, 40, 26);
    ASSERT_EQ(strip.size(), 3u);
    EXPECT_EQ(strip[0].kind, Kind::outline);
    // 18.8 is 0.47 of 40, and the 14.3 below is 0.55 of 26. The bars start 5 % in from the left
    // and end 5 % in from the right, at 2 and 38.
    EXPECT_EQ(strip[0].rect, QRectF((40 - 18.8) / 2, 0, 18.8, 26));
    EXPECT_EQ(strip[1].rect, QRectF(2, (26 - 14.3) / 2, 1.5, 14.3));
    EXPECT_EQ(strip[2].rect, QRectF(38 - 1.5, (26 - 14.3) / 2, 1.5, 14.3));

    auto grid = LayoutGlyph::shapes(LayoutMode::grid, 40, 26);
    ASSERT_EQ(grid.size(), 4u);
    // The 8 is twice the 10 % margin, and one gap of 2.5 lies between the cells each way, which
    // gives 14.75 × 11.75.
    const double cellW = (40 - 8 - 2.5) / 2, cellH = (26 - 2.5) / 2;
    EXPECT_EQ(grid[0].rect, QRectF(4, 0, cellW, cellH));
    EXPECT_EQ(grid[3].rect, QRectF(4 + cellW + 2.5, cellH + 2.5, cellW, cellH));

    auto columns = LayoutGlyph::shapes(LayoutMode::columns, 34, 22);
    ASSERT_EQ(columns.size(), 3u);
    const double columnW = (34 - 2 * 2.72 - 5) / 3;
    // This compares bare doubles, which need a tolerance, while QRectF's own comparison above is
    // already approximate. The margin is 8 % of 34, or 2.72.
    EXPECT_NEAR(columns[2].rect.x(), 2.72 + 2 * (columnW + 2.5), 1e-9);
    EXPECT_EQ(columns[2].rect.height(), 22);
}

struct Picker : testing::UiFixture {};

// Covers the compact form for Space 7 on display 2, from the first drawing through a click to the
// redraw that follows from the store.
TEST_F(Picker, CompactCardsForTheDisplayInUseWriteItsEntry) {
    auto state = korvix_app::engine_link::testing::running({korvix_app::engine_link::testing::window(1)});
    // With this capability the fixed modes can be chosen, which the click on Grid below relies on.
    state.capabilities = std::vector<std::string>{"fixed-layouts"};
    launchRunning(state);
    WorkspaceLayoutPicker picker(*store, 2, 7, true);
    picker.resize(268, picker.sizeHint().height());
    settle();
    EXPECT_EQ(picker.cards()[0]->objectName(), "layout.mode.space.2.7.strip");
    // The Space has no entry of its own yet, and the strip shows as the mode in force.
    EXPECT_TRUE(picker.cards()[0]->selected());
    EXPECT_EQ(picker.cards()[1]->accessibleName(), "Grid, for this Space");
    // isVisibleTo() asks whether the control would show if the picker did, so the check does not
    // need the picker on screen.
    EXPECT_FALSE(picker.slots()->isVisibleTo(&picker));
    testing::saveToGallery(picker, "layout-picker/compact-scroll");

    picker.cards()[1]->click();
    settle();
    // The entry's key joins display and Space. The click passes the mode together with the model's
    // slot count, so both end up in the entry.
    EXPECT_EQ(store->settings().configuration.workspaceLayouts.at("2:7"), (LayoutPolicy{LayoutMode::grid, 4}));
    EXPECT_TRUE(picker.cards()[1]->selected()) << "redrawn from the store";
    // VoiceOver finds the card in force selected, the others not.
    EXPECT_EQ(testing::listed(picker, "layout.mode.space.2.7.grid")->selected, true);
    EXPECT_EQ(testing::listed(picker, "layout.mode.space.2.7.strip")->selected, false);
    EXPECT_TRUE(picker.slots()->isVisibleTo(&picker));
    // The Space now has an entry that could be dropped, yet the compact form still hides the
    // button.
    EXPECT_FALSE(picker.inheritButton()->isVisibleTo(&picker)) << "compact";
    // The slot control has appeared since the first resize, so the height is taken again before
    // the picture is saved.
    picker.resize(268, picker.sizeHint().height());
    testing::saveToGallery(picker, "layout-picker/compact-grid");
}

// Covers the full form for a whole display, with an engine that offers Focus but not the fixed
// layouts.
TEST_F(Picker, TheFullFormInheritsAndOffersFocus) {
    auto state = korvix_app::engine_link::testing::running(
        {korvix_app::engine_link::testing::window(1, "Mail", "com.mail", true)});
    state.capabilities = std::vector<std::string>{"focus-layout"};
    launchRunning(state);
    auto configuration = store->settings().configuration;
    // A display's entry is keyed by its number alone, without a Space.
    configuration.displayLayouts["3"] = {LayoutMode::columns, 2};
    store->updateConfiguration(configuration);
    WorkspaceLayoutPicker picker(*store, 3, std::nullopt, false);
    picker.resize(420, picker.sizeHint().height());
    settle();
    // The selection follows the stored configuration even when the card cannot be clicked.
    EXPECT_TRUE(picker.cards()[2]->selected());
    EXPECT_FALSE(picker.cards()[2]->isEnabled()) << "the engine has no fixed layouts";
    EXPECT_EQ(picker.inheritButton()->text(), "Use default layout");
    EXPECT_EQ(picker.focusButton()->text(), "Focus window");
    EXPECT_TRUE(picker.focusButton()->isEnabled());
    testing::saveToGallery(picker, "layout-picker/full-columns");

    picker.inheritButton()->click();
    settle();
    // Inheriting removes the display's entry instead of writing the default into it.
    EXPECT_FALSE(store->settings().configuration.displayLayouts.contains("3"));
    picker.focusButton()->click();
    // The Focus click is checked by what the engine received, so it gets a full second to arrive.
    settle(1s);
    EXPECT_EQ(engine->count("toggle-focus"), 1u);
}

}  // namespace
}  // namespace korvix_ui::layout_picker
