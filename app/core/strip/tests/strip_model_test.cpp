/*
 * Checks how strip models come about and what can be asked of them. Live models are built from a
 * small engine state that most tests copy from one three-column fixture and then bend in a single
 * respect, such as a hidden group, a missing display or a moved frame. Demonstration models are
 * compared with hand-computed positions on the 1512 x 945 reference screen, before and after a
 * fixed layout is applied. The last test covers window positions and the choice of the front
 * window.
 */
#include "app/core/strip/strip_model.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::strip {
namespace {

using engine_link::EngineState;
using settings::LayoutMode;

// Visibility, axis and layout mode stay at the state's own defaults; tests that depend on them set
// them afterwards.
EngineState::Group group(std::string id, std::vector<std::int64_t> windows, EngineState::Frame frame,
                         std::int64_t display = 1, bool focused = false) {
    EngineState::Group g;
    g.id = std::move(id);
    g.windowIds = std::move(windows);
    g.frame = frame;
    g.displayId = display;
    g.focused = focused;
    return g;
}

// The name and bundle identifier are derived from the id, so a test can write down the expected
// model window from the id alone.
EngineState::ManagedWindow stripWindow(std::int64_t id, bool focused = false) {
    EngineState::ManagedWindow w;
    w.id = id;
    w.appName = "App " + std::to_string(id);
    w.bundleId = "com.example." + std::to_string(id);
    w.focused = focused;
    return w;
}

EngineState::Display display(std::int64_t id, double x, double width, double height) {
    EngineState::Display d;
    d.id = id;
    d.name = "Display " + std::to_string(id);
    d.x = x;
    d.y = 0;
    d.width = width;
    d.height = height;
    return d;
}

// Three columns on display 1 (1440 x 900 at x 0), the second focused.
EngineState threeColumns() {
    // The frames leave uneven gaps (a ends at 400, b starts at 1000, c at 1500), so a model that
    // merely copied them would differ from one laid out contiguously. Window 4 shares column b
    // with the focused window 2, which makes window ids and strip positions disagree.
    EngineState s;
    s.running = true;
    s.windows = {stripWindow(1), stripWindow(2, true), stripWindow(3), stripWindow(4)};
    s.displays = {display(1, 0, 1440, 900)};
    s.groups = std::vector<EngineState::Group>{
        group("a", {1}, {-200, 0, 600, 900}),
        group("b", {2, 4}, {1000, 0, 400, 900}, 1, true),
        group("c", {3}, {1500, 0, 500, 900}),
    };
    return s;
}

// Callers compare the result exactly, which works because their coordinates are whole numbers that
// a double holds without rounding.
std::vector<double> startsOf(const StripModel& m) {
    std::vector<double> starts;
    for (const auto& c : m.columns) starts.push_back(c.start);
    return starts;
}

TEST(StripModel, LaysColumnsOutContiguouslyFromTheFocusedColumn) {
    const EngineState s = threeColumns();
    auto model = StripModel::make(&s, 8);
    // Stops the test when there is no model, since the lines below dereference it.
    ASSERT_TRUE(model);
    // Column b is the anchor and keeps its 1000. Column a ends one gap before it, 1000 - 8 - 600 =
    // 392, and c starts one gap after it, 1000 + 400 + 8 = 1408.
    EXPECT_EQ(startsOf(*model), (std::vector<double>{392, 1000, 1408}));
    EXPECT_FALSE(model->vertical);
    EXPECT_EQ(model->viewport, (StripModel::Viewport{0, 1440, 900}));
    EXPECT_FALSE(model->spacing);
    const auto& b = model->columns[1];
    EXPECT_EQ(b.id, "b");
    EXPECT_EQ(b.weight, 400);
    ASSERT_EQ(b.windows.size(), 2u);
    EXPECT_EQ(b.windows[0], (StripModel::Window{2, "com.example.2", "macwindow", "App 2", true}));
    EXPECT_FALSE(b.spatialFrame);
}

TEST(StripModel, GivesNoModelWithoutSomethingToDraw) {
    EXPECT_FALSE(StripModel::make(nullptr, 8));

    EngineState noGroups = threeColumns();
    noGroups.groups.reset();
    EXPECT_FALSE(StripModel::make(&noGroups, 8));

    EngineState hidden = threeColumns();
    for (auto& g : *hidden.groups) g.visible = false;
    EXPECT_FALSE(StripModel::make(&hidden, 8));

    // The groups are intact and visible here, but none of their window ids is in the state's list,
    // so no column is left.
    EngineState unknownWindows = threeColumns();
    unknownWindows.windows = {stripWindow(99)};
    EXPECT_FALSE(StripModel::make(&unknownWindows, 8));

    // A group whose windows the state does not list is left out; the others stay.
    EngineState partly = threeColumns();
    partly.windows.erase(partly.windows.begin());  // window 1
    auto model = StripModel::make(&partly, 8);
    ASSERT_TRUE(model);
    ASSERT_EQ(model->columns.size(), 2u);
    EXPECT_EQ(model->columns[0].id, "b");
}

TEST(StripModel, FollowsTheDisplayOfTheFirstFocusedVisibleGroup) {
    EngineState s = threeColumns();
    s.displays.push_back(display(2, 1440, 1920, 1080));
    s.windows.push_back(stripWindow(5));
    s.windows.push_back(stripWindow(6));
    // The reference is to the vector itself and so survives the insertions below; the indexes do
    // not. After the insert at the front, a is at 1 and b at 2.
    auto& groups = *s.groups;
    groups[0].visible = false;
    groups.insert(groups.begin(), group("other", {5}, {1500, 0, 900, 1080}, 2, true));
    groups[0].visible = false;                                        // hidden, so not the anchor
    groups.push_back(group("second", {6}, {2500, 0, 900, 1080}, 2, true));  // later focused group elsewhere
    groups[2].visible.reset();                                               // absent counts as shown

    auto model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    std::vector<std::string> ids;
    for (const auto& c : model->columns) ids.push_back(c.id);
    // Both groups on display 2 are left out although they are focused: one is hidden and the other
    // comes after b. Column a is missing because it is hidden.
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "c"}));

    // With no focused group the first visible group decides.
    for (auto& g : groups) g.focused = false;
    model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->columns.front().id, "b");
}

TEST(StripModel, FixedLayoutsAndLayoutFocusGiveSpatialFrames) {
    EngineState grid = threeColumns();
    grid.displays[0].x = 100;
    // A reference to an element, valid only while the vector does not grow.
    auto& b = (*grid.groups)[1];
    b.layoutMode = LayoutMode::grid;
    b.axis = "vertical";
    auto model = StripModel::make(&grid, 8);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->vertical);
    for (const auto& c : model->columns) ASSERT_TRUE(c.spatialFrame) << c.id;
    // Frames are taken relative to the display's origin: b starts at 1000 on a display starting at
    // 100, hence 900 / 1440. The vertical axis set above has no effect in a fixed layout.
    EXPECT_EQ(*model->columns[1].spatialFrame, (geometry::Rect{900.0 / 1440, 0, 400.0 / 1440, 1}));

    EngineState focus = threeColumns();
    (*focus.groups)[1].axis = "vertical";
    // Window 3 is in column c, not in the focused column b; any column of the shown display is
    // enough to turn on spatial frames for the model.
    focus.focusWindowId = 3;
    model = StripModel::make(&focus, 8);
    ASSERT_TRUE(model);
    EXPECT_FALSE(model->vertical);
    EXPECT_TRUE(model->columns[0].spatialFrame);

    // Layout Focus on a window only another display's group lists changes nothing.
    focus.windows.push_back(stripWindow(7));
    // Group far is on display 2 while the model follows b on display 1, so the focus is ignored
    // and b's vertical axis counts again.
    focus.groups->push_back(group("far", {7}, {2000, 0, 500, 900}, 2));
    focus.focusWindowId = 7;
    model = StripModel::make(&focus, 8);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->vertical);
    EXPECT_FALSE(model->columns[0].spatialFrame);
}

TEST(StripModel, VerticalStripsMeasureAlongY) {
    EngineState s;
    s.windows = {stripWindow(1, true), stripWindow(2)};
    s.displays = {display(1, 0, 1000, 1600)};
    s.displays[0].y = 50;
    s.groups = std::vector<EngineState::Group>{group("a", {1}, {0, 60, 1000, 700}, 1, true),
                                               group("b", {2}, {0, 800, 1000, 0})};
    (*s.groups)[0].axis = "vertical";
    auto model = StripModel::make(&s, 10);
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->vertical);
    // Along y the viewport takes the display's y and height, and the width becomes the extent
    // across.
    EXPECT_EQ(model->viewport, (StripModel::Viewport{50, 1600, 1000}));
    EXPECT_EQ(model->columns[0].weight, 700);
    EXPECT_EQ(model->columns[1].weight, 1);  // a frame of no height still gets a length
    // The focused column a stays at 60 and b follows at 60 + 700 + 10 = 770, not at its own 800.
    EXPECT_EQ(startsOf(*model), (std::vector<double>{60, 770}));
}

TEST(StripModel, WithoutTheDisplayRecordFallsBackAndKeepsFractions) {
    EngineState s = threeColumns();
    s.displays.clear();
    auto model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    // The fallback keeps the proportions of the reference screen: 600 / 375 = 1512 / 945 = 1.6.
    EXPECT_EQ(model->viewport, (StripModel::Viewport{0, 600, 375}));

    // Spatial frames are read against the area the columns cover, never as raw points.
    (*s.groups)[1].layoutMode = LayoutMode::columns;
    model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    // The columns cover -200...2000, which is 2200 points. Column a starts at the edge of that
    // area, and c at 1500 + 200 = 1700 of it.
    EXPECT_EQ(*model->columns[0].spatialFrame, (geometry::Rect{0, 0, 600.0 / 2200, 1}));
    EXPECT_EQ(*model->columns[2].spatialFrame, (geometry::Rect{1700.0 / 2200, 0, 500.0 / 2200, 1}));

    // A display without an origin starts the viewport at 0; columns keep their absolute starts.
    EngineState noOrigin = threeColumns();
    noOrigin.displays[0].x.reset();
    model = StripModel::make(&noOrigin, 8);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->viewport->start, 0);
    // Only the viewport's start falls back to 0; b is still the anchor at its own 1000.
    EXPECT_EQ(model->columns[1].start, 1000);
}

TEST(StripModel, AnchorsOnTheLargestOverlapWhenTheFocusIsOffScreen) {
    EngineState s = threeColumns();
    (*s.groups)[1].frame.x = 3000;  // the focused column lies beyond the display
    // Column a overlaps by 400 (0...400), column c by 0 (starts at 1500).
    auto model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    // Column a keeps -200, then b follows at -200 + 600 + 8 = 408 and c at 408 + 400 + 8 = 816.
    // Column b stays second even though its frame now lies beyond c's, so the state's order
    // decides and not the frames.
    EXPECT_EQ(startsOf(*model), (std::vector<double>{-200, 408, 816}));

    // Equal overlaps: the earlier column.
    (*s.groups)[0].frame = {0, 0, 300, 900};
    (*s.groups)[2].frame = {1140, 0, 300, 900};
    model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    // Both overlap the display by 300 points. Had c been the anchor at 1140, a would start at 1140
    // - 408 - 308 = 424.
    EXPECT_EQ(model->columns[0].start, 0);

    // Nothing overlaps: column 0 keeps its origin.
    (*s.groups)[0].frame.x = -5000;
    (*s.groups)[2].frame.x = 5000;
    model = StripModel::make(&s, 8);
    ASSERT_TRUE(model);
    // Column b is still focused at 3000, but being off screen it does not anchor the strip either.
    EXPECT_EQ(model->columns[0].start, -5000);
}

TEST(StripModel, SixWindowSampleCentresTheFocusedColumn) {
    const StripModel m = StripModel::sample(false, 2);
    const std::vector<double> weights = {695.52, 846.72, 544.32, 665.28, 695.52, 604.8};
    // Column 2 is centred at (1512 - 544.32) / 2 = 483.84, and the others follow on both sides
    // with gaps of 14: 483.84 + 544.32 + 14 = 1042.16.
    const std::vector<double> starts = {-1086.4, -376.88, 483.84, 1042.16, 1721.44, 2430.96};
    ASSERT_EQ(m.columns.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(m.columns[i].weight, weights[i], 1e-9) << i;
        EXPECT_NEAR(m.columns[i].start, starts[i], 1e-9) << i;
        EXPECT_EQ(m.columns[i].id, "sample-" + std::to_string(i));
        EXPECT_EQ(m.columns[i].windows.at(0).focused, i == 2);
    }
    EXPECT_EQ(m.columns[1].windows[0].symbol, "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(m.viewport, (StripModel::Viewport{0, 1512, 945}));

    // The scroll stops at the ends of the strip. The columns and gaps add up to 4122.16 points, so
    // the first starts at 1512 - 4122.16 = -2610.16 and the last ends at the screen's edge; true
    // centring would scroll further.
    EXPECT_NEAR(StripModel::sample(false, 9).columns[0].start, -2610.16, 1e-9);  // as index 5, scrolled fully
    EXPECT_TRUE(StripModel::sample(false, 9).columns[5].windows[0].focused);
    // At the leading end the strip stays at 0 as well, where centring would have put the first
    // column at 408.24.
    EXPECT_EQ(StripModel::sample(false, -3).columns[0].start, 0);
    EXPECT_TRUE(StripModel::sample(false, -3).columns[0].windows[0].focused);

    const StripModel v = StripModel::sample(true, 0);
    EXPECT_TRUE(v.vertical);
    // A vertical sample swaps the reference screen's sides, and the weights are then fractions of
    // 945.
    EXPECT_EQ(v.viewport, (StripModel::Viewport{0, 945, 1512}));
    EXPECT_NEAR(v.columns[0].weight, 945 * 0.46, 1e-9);
}

TEST(StripModel, LayoutSamplePutsTheFocusedColumnAtThePadding) {
    const StripModel m = StripModel::layoutSample(false, 10, 20);
    const double usable = 1512 - 40;
    ASSERT_EQ(m.columns.size(), 4u);
    // The first column is 1472 x 0.42 = 618.24 long and starts at -608.24, so it ends at 10. That
    // is one gap before the focused column and 10 points inside the screen.
    EXPECT_NEAR(m.columns[0].start, 20 - (10 + usable * 0.42), 1e-9);
    EXPECT_NEAR(m.columns[1].start, 20, 1e-9);
    EXPECT_EQ(m.spacing, (StripModel::Spacing{10, 20}));
    std::vector<std::string> names;
    std::vector<std::int64_t> ids;
    for (const auto& c : m.columns)
        for (const auto& w : c.windows) {
            names.push_back(w.name);
            ids.push_back(w.id);
            EXPECT_EQ(w.focused, w.id == 1);
        }
    // Five windows in four columns, so some column holds more than one; the ids run on across
    // columns in strip order.
    EXPECT_EQ(names, (std::vector<std::string>{"Terminal", "Xcode", "Safari", "Notes", "Mail"}));
    EXPECT_EQ(ids, (std::vector<std::int64_t>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(m.columns[2].tabbed);
}

// Turns fractions back into points of the reference screen. Each column must have a spatial frame,
// so this is for models that placeFixed has already arranged.
std::vector<geometry::Rect> pointsOf(const StripModel& m) {
    std::vector<geometry::Rect> rects;
    for (const auto& c : m.columns) {
        const geometry::Rect f = *c.spatialFrame;
        rects.push_back({f.x * 1512, f.y * 945, f.width * 1512, f.height * 945});
    }
    return rects;
}

void expectRects(const std::vector<geometry::Rect>& actual, const std::vector<geometry::Rect>& expected) {
    // A failed ASSERT returns from this helper only, not from the calling test, but it keeps the
    // loop from indexing past the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << i;
        EXPECT_NEAR(actual[i].width, expected[i].width, 1e-9) << i;
        EXPECT_NEAR(actual[i].height, expected[i].height, 1e-9) << i;
    }
}

TEST(StripModel, PlacesDemonstrationsAsGridsOrColumns) {
    StripModel grid = StripModel::sample(false, 0);
    // Padding on both sides and one gap leave (1512 - 24 - 12) / 2 = 738 by (945 - 24 - 12) / 2 =
    // 454.5 for a cell. The second column starts at 12 + 738 + 12 = 762 and the second row at
    // 478.5. The sample's columns beyond the fourth are dropped.
    grid.placeFixed(LayoutMode::grid, 4, 12, 12);
    expectRects(pointsOf(grid), {{12, 12, 738, 454.5}, {762, 12, 738, 454.5}, {12, 478.5, 738, 454.5},
                                 {762, 478.5, 738, 454.5}});

    StripModel columns = StripModel::sample(false, 0);
    // Side by side, two gaps leave (1512 - 24 - 24) / 3 = 488 for each column, at the full height
    // of 945 - 24 = 921.
    columns.placeFixed(LayoutMode::columns, 3, 12, 12);
    expectRects(pointsOf(columns), {{12, 12, 488, 921}, {512, 12, 488, 921}, {1012, 12, 488, 921}});

    StripModel three = StripModel::sample(false, 0);
    three.placeFixed(LayoutMode::strip, 3, 12, 12);  // three or more slots make a grid, whatever the mode
    // With three cells the first takes the whole height of the left half and the other two share
    // the right half.
    expectRects(pointsOf(three), {{12, 12, 738, 921}, {762, 12, 738, 454.5}, {762, 478.5, 738, 454.5}});

    StripModel two = StripModel::sample(false, 0);
    two.placeFixed(LayoutMode::grid, 2, 12, 12);  // one or two slots stand side by side
    expectRects(pointsOf(two), {{12, 12, 738, 921}, {762, 12, 738, 921}});

    StripModel one = StripModel::sample(false, 0);
    // The number of slots is held to 1 to 4: 0 acts as 1 here and 7 as 4 below.
    one.placeFixed(LayoutMode::grid, 0, 12, 12);
    EXPECT_EQ(one.columns.size(), 1u);
    StripModel many = StripModel::sample(false, 0);
    many.placeFixed(LayoutMode::grid, 7, 12, 12);
    EXPECT_EQ(pointsOf(many).size(), 4u);
    EXPECT_NEAR(pointsOf(many)[3].y, 478.5, 1e-9);

    StripModel empty;
    empty.placeFixed(LayoutMode::grid, 4, 12, 12);
    // A model without columns comes back unchanged in every field.
    EXPECT_EQ(empty, StripModel{});
}

TEST(StripModel, PositionsAndFrontWindows) {
    const EngineState s = threeColumns();
    const StripModel m = *StripModel::make(&s, 8);
    EXPECT_EQ(m.position(4), 3);  // the second window of the second column
    EXPECT_EQ(m.position(3), 4);
    // An unknown window gets the same answer as the first window, so a result of 1 does not prove
    // that the window is in the strip.
    EXPECT_EQ(m.position(42), 1);

    StripModel::Column c;
    EXPECT_EQ(c.front(), nullptr);
    c.windows = {{1, "", "", "", false}, {2, "", "", "", true}, {3, "", "", "", false}};
    EXPECT_EQ(c.front()->id, 2);
    c.selectedWindowID = 3;
    EXPECT_EQ(c.front()->id, 3);
    c.selectedWindowID = 9;  // names no window of the column
    // A selection that matches nothing falls through to the focused window; once that flag is
    // cleared below, the first window is left.
    EXPECT_EQ(c.front()->id, 2);
    c.windows[1].focused = false;
    EXPECT_EQ(c.front()->id, 1);
}

}  // namespace
}  // namespace korvix_app::strip
