/*
 * Pins the plan that OverlayPlan::make derives from an engine state and the overlay inputs: which
 * tab strips show and where, and whether the minimap shows, where and with what. Helpers build a
 * state that shows the overlay in question, and a test then changes one thing and compares the new
 * plan. Window frames count down from the top of the first screen, while screens and planned
 * frames count up from its bottom, so most expected numbers are a flip against 900 followed by a
 * clip to a visible frame.
 */
#include "app/core/workspace_overlays/overlay_plan.h"

#include <gtest/gtest.h>

#include "app/core/engine_link/tests/state_builder.h"

namespace korvix_app::workspace_overlays {
namespace {

using engine_link::EngineState;
using geometry::Rect;
namespace build = engine_link::testing;

// The main screen 1440 x 900 with a 25-point menu bar, and a second screen to
// its right.
ports::Screen screen(std::uint32_t id, Rect frame) {
    ports::Screen s;
    s.displayID = id;
    s.frame = frame;
    // Only the height shrinks and y stays, because y grows upward here: the menu bar takes the top
    // 25 points, and the main screen's visible frame ends at 875.
    s.visibleFrame = {frame.x, frame.y, frame.width, frame.height - 25};
    return s;
}
const ports::Screen mainScreen = screen(1, {0, 0, 1440, 900});
// Starts at x 1440, just where the main screen ends. It is also taller, so a flip against its own
// 1080 instead of the first screen's 900 would show up in the results.
const ports::Screen sideScreen = screen(2, {1440, 0, 1920, 1080});

EngineState::ManagedWindow framed(std::int64_t id, Rect frame) {
    auto w = build::window(id, "App " + std::to_string(id), "com.app");
    w.frame = EngineState::Frame{frame.x, frame.y, frame.width, frame.height};
    return w;
}

EngineState::Group tabbed(std::string id, std::vector<std::int64_t> windows, std::int64_t display = 1) {
    auto g = build::column(std::move(id), std::move(windows), 100);
    g.tabbed = true;
    g.displayId = display;
    return g;
}

// Windows 1 and 2 tabbed in g1 (window 1 `width` wide at x, y 100, on
// `display`), window 3 alone in g2.
EngineState tabs(double x = 100, double width = 600, std::int64_t display = 1) {
    // Both tabbed windows share one frame, so the band is the same whichever of them is in front.
    // Only the windows follow `x` and `width`; the groups keep their fixed 100 and 710.
    return build::running({framed(1, {x, 100, width, 700}), framed(2, {x, 100, width, 700}),
                           framed(3, {x + width + 10, 100, 600, 700})},
                          std::vector<EngineState::Group>{tabbed("g1", {1, 2}, display), build::column("g2", {3}, 710)});
}

OverlayInputs inputs(std::vector<ports::Screen> screens = {mainScreen, sideScreen}) {
    OverlayInputs i;
    i.screens = std::move(screens);
    return i;
}

std::optional<Rect> bandOf(const EngineState& state, const OverlayInputs& i = inputs()) {
    const OverlayPlan plan = OverlayPlan::make(&state, i);
    // A strip without room stays in the plan with an empty frame. The count is checked here so
    // that a nullopt from a missing strip cannot pass for that; the guard below only keeps front()
    // off an empty vector.
    EXPECT_EQ(plan.tabs.size(), 1U);
    return plan.tabs.empty() ? std::nullopt : plan.tabs.front().frame;
}

TEST(OverlayPlan, NothingShowsWithoutARunningEngine) {
    EngineState paused = tabs();
    paused.paused = true;
    EngineState stopped = tabs();
    stopped.running = false;
    // No state at all, a paused engine and a stopped one must all give the same empty plan.
    for (const EngineState* state : std::vector<const EngineState*>{nullptr, &paused, &stopped}) {
        const OverlayPlan plan = OverlayPlan::make(state, inputs());
        EXPECT_FALSE(plan.active);
        EXPECT_TRUE(plan.tabs.empty());
        EXPECT_FALSE(plan.minimap);
    }
    const EngineState running = tabs();
    EXPECT_TRUE(OverlayPlan::make(&running, inputs()).active);
}

// The band above the selected window, on screen coordinates against the
// first screen's height, clipped to its screen's visible frame.
TEST(OverlayPlan, TabStripsSitOverTheirColumnsBand) {
    struct Case {
        const char* what;
        EngineState state;
        std::optional<Rect> band;
    };
    EngineState fractional = tabs(100.4, 300.2);
    EngineState secondDisplay = tabs(1500, 600, 2);
    EngineState goneDisplay = tabs(100, 600, 3);
    // The window's top edge is 100 points down, so it lies at 900 - 100 = 800 and the band fills
    // 800 to 828. The second display gives 800 too, since the first screen's height counts there
    // as well. Clipping at x 1440 leaves 1440 - 1400 = 40 points, too few, or 1440 - 1300 = 140,
    // enough; 48 is still too narrow and 49 is not. The fractional window runs from 100.4 to
    // 400.6, which rounds outward to 100 and 401, hence 301 wide.
    const Case cases[] = {
        {"plain", tabs(), Rect{100, 800, 600, 28}},
        {"48 wide", tabs(100, 48), std::nullopt},
        {"49 wide", tabs(100, 49), Rect{100, 800, 49, 28}},
        {"clipped to 40 by the screen's edge", tabs(1400, 100), std::nullopt},
        {"clipped but wide enough", tabs(1300, 400), Rect{1300, 800, 140, 28}},
        {"rounded outward", fractional, Rect{100, 800, 301, 28}},
        {"on the second display", secondDisplay, Rect{1500, 800, 600, 28}},
        {"its display has no screen", goneDisplay, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(bandOf(c.state), c.band) << c.what;

    // Without any screen there is nowhere to show it.
    EXPECT_EQ(bandOf(tabs(), inputs({})), std::nullopt);
}

TEST(OverlayPlan, TabStripsListTheColumnsWindowsAndItsSelectedTab) {
    EngineState s = tabs();
    // Window 2 gets a frame of its own so that the band shows which window it follows: 900 - 200 =
    // 700 and 500 wide, where window 1 would give 800 and 600.
    s.windows[1].frame = EngineState::Frame{100, 200, 500, 600};
    (*s.groups)[0].windowIds = {1, 7, 2};  // 7 is unknown to the state
    (*s.groups)[0].selectedWindowId = 2;
    const OverlayPlan plan = OverlayPlan::make(&s, inputs());
    ASSERT_EQ(plan.tabs.size(), 1U);
    const TabStripPlan& t = plan.tabs.front();
    EXPECT_EQ(t.groupID, "g1");
    // The unknown 7 is dropped and the others keep the column's order.
    ASSERT_EQ(t.windows.size(), 2U);
    EXPECT_EQ(t.windows[0].id, 1);
    EXPECT_EQ(t.windows[1].id, 2);
    EXPECT_EQ(t.selectedWindowID, 2);
    EXPECT_EQ(t.frame, (Rect{100, 700, 500, 28})) << "the band over the selected window";

    // Selected but unlisted by the state: the top of the column's own frame.
    (*s.groups)[0].selectedWindowId = 9;
    // The band would fill 872 to 900, but the visible frame ends at 875, so 3 points remain. The
    // minimum seen above concerns the width alone; a band this low is still planned.
    EXPECT_EQ(OverlayPlan::make(&s, inputs()).tabs.front().frame, (Rect{100, 872, 600, 3})) << "under the menu bar";
}

TEST(OverlayPlan, OnlyVisibleTabbedColumnsOfSeveralWindowsGetAStrip) {
    // The untabbed g2 never adds a strip, so an empty list means that g1 was refused.
    EngineState single = tabs();
    (*single.groups)[0].windowIds = {1};
    EXPECT_TRUE(OverlayPlan::make(&single, inputs()).tabs.empty());

    EngineState hidden = tabs();
    (*hidden.groups)[0].visible = false;
    EXPECT_TRUE(OverlayPlan::make(&hidden, inputs()).tabs.empty());

    EngineState shown = tabs();
    (*shown.groups)[0].visible = true;
    EXPECT_EQ(OverlayPlan::make(&shown, inputs()).tabs.size(), 1U);

    // A state may come without groups; that gives no strips and must not be dereferenced.
    EngineState none = tabs();
    none.groups.reset();
    EXPECT_TRUE(OverlayPlan::make(&none, inputs()).tabs.empty());
}

// Five columns on display 1, on workspace 2 of it.
EngineState fiveColumns() {
    std::vector<EngineState::ManagedWindow> windows;
    for (std::int64_t id = 1; id <= 5; ++id) windows.push_back(build::window(id));
    // No groups are passed, so the builder supplies them, one column for each window; the tests
    // below edit them through s.groups.
    EngineState s = build::running(windows);
    auto display = build::display(1, true);
    display.workspace = 2;
    s.displays = {display};
    return s;
}

// Everything the minimap needs is switched on, so a test can take away a single condition and know
// what hid it.
OverlayInputs showing() {
    OverlayInputs i = inputs();
    i.minimapVisible = true;
    i.minimapClickable = true;
    i.minimapHasControls = true;
    return i;
}

TEST(OverlayPlan, TheMinimapGrowsWithItsColumnsButtonAndBadge) {
    const EngineState s = fiveColumns();
    // The strip is centred on the main screen: 240 + 28 + 28 = 296 wide, so x is (1440 - 296) / 2
    // = 572. It stands 16 points above the bottom edge.
    const auto plan = OverlayPlan::make(&s, showing());
    ASSERT_TRUE(plan.minimap);
    // 240 for five tiles, 28 for the options button, 28 for the badge.
    EXPECT_EQ(plan.minimap->frame, (Rect{572, 16, 296, 56}));
    EXPECT_EQ(plan.minimap->workspace, 2);
    EXPECT_TRUE(plan.minimap->clickable);
    EXPECT_EQ(plan.minimap->strip.columns.size(), 5U);

    // On workspace 1 with nothing elsewhere there is no badge, nor its room.
    EngineState first = s;
    first.displays[0].workspace = 1;
    OverlayInputs plain = showing();
    plain.minimapHasControls = false;
    plain.minimapClickable = false;
    const auto bare = OverlayPlan::make(&first, plain);
    ASSERT_TRUE(bare.minimap);
    EXPECT_EQ(bare.minimap->workspace, std::nullopt);
    // Without the button and the badge 240 points remain, and centring moves x to (1440 - 240) / 2
    // = 600.
    EXPECT_EQ(bare.minimap->frame, (Rect{600, 16, 240, 56}));
    EXPECT_FALSE(bare.minimap->clickable);

    // A vertical strip stands on the left edge, 56 wide.
    EngineState vertical = s;
    // The axis is set on every group, so the result does not depend on which one the plan reads it
    // from.
    for (auto& g : *vertical.groups) g.axis = "vertical";
    const auto standing = OverlayPlan::make(&vertical, showing());
    ASSERT_TRUE(standing.minimap);
    EXPECT_EQ(standing.minimap->frame.x, 16);
    EXPECT_EQ(standing.minimap->frame.width, 56);
    EXPECT_TRUE(standing.minimap->strip.vertical);
}

TEST(OverlayPlan, TheMinimapKeepsAboveTheCoachOnItsScreen) {
    const EngineState s = fiveColumns();
    OverlayInputs i = showing();
    // The coach spans x 520 to 920 and so overlaps the minimap at 572 to 868. Its top is at 24 +
    // 100 = 124, and the minimap goes 8 points above that, to 132.
    i.coach = Rect{520, 24, 400, 100};
    EXPECT_EQ(OverlayPlan::make(&s, i).minimap->frame.y, 132);
    i.coach = Rect{2000, 24, 400, 100};  // on the other screen
    EXPECT_EQ(OverlayPlan::make(&s, i).minimap->frame.y, 16);
}

TEST(OverlayPlan, TheMinimapHidesUnlessEveryConditionHolds) {
    struct Case {
        const char* what;
        std::function<void(EngineState&, OverlayInputs&)> change;
    };
    // Each case breaks one condition of a setup that shows the minimap, so no case can pass
    // because of another.
    const Case cases[] = {
        {"not wanted now", [](EngineState&, OverlayInputs& i) { i.minimapVisible = false; }},
        {"the cheat sheet is up", [](EngineState&, OverlayInputs& i) { i.cheatSheetVisible = true; }},
        {"one visible group",
         [](EngineState& s, OverlayInputs&) {
             // Starts at 1 to leave the first group as it was: one visible column is too few for a
             // minimap.
             for (std::size_t g = 1; g < s.groups->size(); ++g) (*s.groups)[g].visible = false;
         }},
        {"one column on the focused display",
         [](EngineState& s, OverlayInputs&) {
             // All five columns still exist, but four move to display 2. Only the columns of one
             // display count together.
             for (std::size_t g = 1; g < s.groups->size(); ++g) (*s.groups)[g].displayId = 2;
         }},
        {"no screen for the focused column", [](EngineState&, OverlayInputs& i) { i.screens = {sideScreen}; }},
    };
    for (const Case& c : cases) {
        EngineState s = fiveColumns();
        OverlayInputs i = showing();
        c.change(s, i);
        EXPECT_FALSE(OverlayPlan::make(&s, i).minimap) << c.what;
    }
}

TEST(OverlayPlan, TheMinimapFollowsTheFocusedColumnsScreen) {
    EngineState s = fiveColumns();
    // The state's display list still holds display 1 alone, so the place must come from the
    // focused column's displayId, matched against the screens in the inputs.
    for (auto& g : *s.groups) g.displayId = 2;
    (*s.groups)[3].focused = true;
    const auto plan = OverlayPlan::make(&s, showing());
    ASSERT_TRUE(plan.minimap);
    // The second screen begins at 1440, and a minimap centred on the main screen would start well
    // to the left of that.
    EXPECT_GE(plan.minimap->frame.x, 1440) << "on the second screen";
}

}  // namespace
}  // namespace korvix_app::workspace_overlays
