#include <gtest/gtest.h>

#include "app/core/overlays/panel_policies.h"
#include "app/core/overlays/tab_strip_placement.h"

namespace korvix_app::overlays {
namespace {

using engine_link::EngineState;
using geometry::Rect;

EngineState::ManagedWindow member(std::int64_t id, bool focused, std::optional<EngineState::Frame> frame) {
    EngineState::ManagedWindow w;
    w.id = id;
    w.focused = focused;
    w.frame = frame;
    return w;
}

TEST(TabStripPlacement, SelectedTabAndItsBand) {
    EngineState::Group group;
    group.windowIds = {7, 1, 2, 3};
    group.frame = {100, 200, 600, 700};
    const std::vector<EngineState::ManagedWindow> windows = {
        member(1, false, EngineState::Frame{110, 260, 500, 600}),
        member(2, true, EngineState::Frame{120, 250, 400, 600}),
        member(3, false, std::nullopt),
    };
    // Focused member first; without focus the first listed member (7 is unknown).
    EXPECT_EQ(TabStripPlacement::selectedWindowID(group, windows), 2);
    EXPECT_EQ(TabStripPlacement::rect(group, windows), (Rect{120, 222, 400, 28}));
    auto unfocused = windows;
    unfocused[1].focused = false;
    EXPECT_EQ(TabStripPlacement::selectedWindowID(group, unfocused), 1);

    // The engine's selection wins even for a window the state does not list;
    // the band then falls back to the top of the column.
    group.selectedWindowId = 99;
    EXPECT_EQ(TabStripPlacement::selectedWindowID(group, windows), 99);
    EXPECT_EQ(TabStripPlacement::rect(group, windows), (Rect{100, 200, 600, 28}));
    group.selectedWindowId = 3;  // known, but without a frame
    EXPECT_EQ(TabStripPlacement::rect(group, windows), (Rect{100, 200, 600, 28}));

    group.selectedWindowId.reset();
    group.windowIds = {8, 9};
    EXPECT_EQ(TabStripPlacement::selectedWindowID(group, windows), std::nullopt);
}

TEST(TabStripPlacement, TheBandIsAsWideAsTheWindowInsideItsPaddingAndTouchesItsTop) {
    // The engine's frames hold each window's padding, half the gap on every side.
    EngineState::Group group;
    group.windowIds = {1, 2};
    group.frame = {358, 49, 684, 1056};
    const std::vector<EngineState::ManagedWindow> windows = {member(1, true, EngineState::Frame{358, 77, 684, 1028}),
                                                             member(2, false, EngineState::Frame{358, 77, 684, 1028})};
    // The window itself spans 364 to 1036, from 83 down.
    EXPECT_EQ(TabStripPlacement::rect(group, windows, 6), (Rect{364, 55, 672, 28}));
    group.selectedWindowId = 99;  // the column's own top, inside the padding too
    EXPECT_EQ(TabStripPlacement::rect(group, windows, 6), (Rect{364, 55, 672, 28}));

    EngineState state;
    EXPECT_EQ(TabStripPlacement::windowPadding(state), 0) << "no echo of the configuration: none known";
    state.config.emplace();
    for (const auto& [gap, padding] : std::vector<std::pair<double, double>>{{12, 6}, {13, 6}, {0, 0}, {60, 30}}) {
        state.config->gap = gap;
        EXPECT_EQ(TabStripPlacement::windowPadding(state), padding) << gap;
    }
}

TEST(ScreenGeometry, EngineRectanglesTurnIntoScreenRectangles) {
    EXPECT_EQ(ScreenGeometry::appKitRect({100, 25, 300, 200}, 900), (Rect{100, 675, 300, 200}));
    EXPECT_EQ(ScreenGeometry::appKitRect({-1440, -300, 100, 100}, 900), (Rect{-1440, 1100, 100, 100}));
    EXPECT_EQ(ScreenGeometry::appKitRect({0, 0, 10, 10}, 0), (Rect{0, -10, 10, 10}));
}

TEST(StripReorder, DropIndexCountsTheCentresBeforeTheDraggedOne) {
    const std::vector<double> centers = {50, 150, 250};
    EXPECT_EQ(StripReorder::target(centers, 0, 120), 1);
    EXPECT_EQ(StripReorder::target(centers, 0, 200), 1);  // level with the third centre, which does not count
    EXPECT_EQ(StripReorder::target(centers, 0, 201), 2);
    EXPECT_EQ(StripReorder::target(centers, 0, -80), 0);
    EXPECT_EQ(StripReorder::target(centers, 2, -150), 1);
    EXPECT_EQ(StripReorder::target(centers, -1, 500), -1);
    EXPECT_EQ(StripReorder::target(centers, 3, 500), 3);
}

TEST(PanelPolicies, TheOverviewClosesWhenManagementStops) {
    EXPECT_FALSE(OverviewLifecycle::shouldClose(true, false));
    EXPECT_TRUE(OverviewLifecycle::shouldClose(false, false));
    EXPECT_TRUE(OverviewLifecycle::shouldClose(true, true));
}

}  // namespace
}  // namespace korvix_app::overlays
