// Two roads on the simulated desktop. A swipe: three fingers move on the
// trackpad, the engine's tap turns them into swipe events, the active strip
// scrolls, and with snapping it settles with a column at the display's edge.
// A fixed layout: a workspace switched to the grid shows its windows in the
// slot rectangles and parks the rest at the hidden corner.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ecs/app.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_wiring.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/service/service_state.h"
#include "sim/input_script.h"

namespace korvix_engine::scroll {
namespace {

using namespace std::chrono_literals;
using namespace model;

struct SwipingEngine : testing::AssembledEngine {
    explicit SwipingEngine(const std::string& toml) : AssembledEngine(toml) { run_for(1s); }
    layout::Entity active_strip() { return *ecs::Query<layout::Entity, ecs::With<layout::LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world()).first(); }
    std::int32_t strip_x() { return world().get<Position>(active_strip())->x; }
    // Where the desktop shows each managed window.
    std::vector<double> window_xs() {
        std::vector<double> xs;
        for (const Window& window : ecs::Query<Window>(world()))
            xs.push_back(desktop.desktop->window(window->id())->frame.origin.x);
        return xs;
    }
    void swipe(double dx) {
        for (const auto& event : korvix::sim::swipe(3, dx, 8)) {
            desktop.desktop->inject(event);
            frames(1, 16ms);
        }
    }
};

TEST(SwipeOnDesktop, AThreeFingerSwipeScrollsTheActiveStrip) {
    SwipingEngine e("[options]\nswipe_gesture_fingers = 3\n");
    ASSERT_GE((ecs::Query<layout::Entity, Window>(e.world()).count()), 2u);
    const std::int32_t before = e.strip_x();
    const auto frames_before = e.window_xs();
    e.swipe(-0.4);
    e.run_for(3s);
    EXPECT_NE(e.strip_x(), before);
    EXPECT_NE(e.window_xs(), frames_before) << "the windows followed the strip on the desktop";
    EXPECT_FALSE(e.world().has<Scrolling>(e.active_strip())) << "the strip came to rest";

    // Another finger count is not this engine's gesture.
    const std::int32_t rested = e.strip_x();
    for (const auto& event : korvix::sim::swipe(4, 0.4, 8)) e.desktop.desktop->inject(event);
    e.run_for(1s);
    EXPECT_EQ(e.strip_x(), rested);
}

TEST(SwipeOnDesktop, WithSnappingTheStripSettlesWithAColumnAtTheEdge) {
    SwipingEngine e("[swipe]\nsnap = true\n[swipe.gesture]\nfingers_count = 3\n");
    const std::int32_t before = e.strip_x();
    e.swipe(-0.3);
    e.run_for(3s);
    const layout::Entity strip = e.active_strip();
    EXPECT_FALSE(e.world().has<layout::SpringSnap>(strip));
    EXPECT_FALSE(e.world().has<Scrolling>(strip));
    // Some column starts exactly at the usable area's left edge (the display's, here).
    const layout::LayoutStrip& layout = *e.world().get<layout::LayoutStrip>(strip);
    const std::int32_t x = e.strip_x();
    EXPECT_NE(x, before) << "the swipe moved the strip on by a column";
    bool aligned = false;
    for (layout::Entity head : layout.column_heads()) {
        const auto* place = e.world().get<LayoutPosition>(head);
        if (place && x + place->x == 0) aligned = true;
    }
    EXPECT_TRUE(aligned) << "strip at " << x;
}

TEST(FixedLayoutOnDesktop, AGridWorkspaceShowsItsWindowsInTheSlots) {
    SwipingEngine e("[options]\n");
    ASSERT_GE((ecs::Query<layout::Entity, Window>(e.world()).count()), 5u);
    e.world().resource_mut<service::ServiceState>()->configuration.layout_mode = core::LayoutMode::Grid;
    e.run_for(2s);

    const layout::Entity strip = e.active_strip();
    ASSERT_TRUE(e.world().has<FixedProjection>(strip));
    const layout::FixedState& state = *e.world().get<layout::LayoutStrip>(strip)->fixed;
    ASSERT_EQ(state.slots.size(), 4u);
    const layout::Entity display_entity = e.world().get<ecs::ChildOf>(strip)->parent;
    const layout::Rect usable = arrange::display_usable_area(e.world(), display_entity, *e.world().get<Display>(display_entity));
    auto desktop_frame = [&](layout::Entity window) {
        const auto frame = e.desktop.desktop->window(e.world().get<Window>(window)->window->id())->frame;
        return layout::Rect{{std::int32_t(frame.origin.x), std::int32_t(frame.origin.y)},
                    {std::int32_t(frame.origin.x + frame.size.width), std::int32_t(frame.origin.y + frame.size.height)}};
    };
    for (std::size_t i = 0; i < state.slots.size(); ++i) {
        const layout::Rect& slot = state.rects[i];
        const std::int32_t inset = state.tabbed[i] ? 28 : 0;
        const layout::Rect expected{{usable.min.x + slot.min.x, usable.min.y + slot.min.y + inset},
                            {usable.min.x + slot.max.x, usable.min.y + slot.max.y}};
        EXPECT_EQ(desktop_frame(state.selected[i]), expected) << "slot " << i;
        for (layout::Entity waiting : state.slots[i]) {
            if (waiting == state.selected[i]) continue;
            EXPECT_EQ(desktop_frame(waiting).min, (layout::Point{usable.max.x - 10, usable.max.y - 10})) << "slot " << i;
        }
    }
}

}  // namespace
}  // namespace korvix_engine::scroll
