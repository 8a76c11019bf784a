// Two roads on the simulated desktop. A swipe: three fingers move on the
// trackpad, the engine's tap turns them into swipe events, the active strip
// scrolls, and with snapping it settles with a column at the display's edge.
// A fixed layout: a workspace switched to the grid shows its windows in the
// slot rectangles and parks the rest at the hidden corner.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ecs/app.h"
#include "ecs/task_pool.h"
#include "ecs/tests/busy_pool.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_wiring.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "tests/desktop/engine/engine_on_desktop.h"
#include "engine/ecs/model/position_writes_in_flight.h"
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

// The engine with three-finger swipes, driven frame by frame as the run loop
// drives it: nothing waits for a frame's position writes but what the engine
// itself waits with, so a command can come while they are still in flight.
struct SwipeThenAct {
    testing::DesktopFixture desk;
    testing::EngineOnDesktop e{with_swipes(desk)};

    static testing::DesktopFixture& with_swipes(testing::DesktopFixture& desk) {
        testing::DesktopFixture::write(desk.toml, "[options]\nswipe_gesture_fingers = 3\n");
        return desk;
    }
    ecs::World& world() { return e.world(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            desk.desktop->advance_time(16ms);
            e.app->update();
        }
    }
    // A swipe whose last step leaves the strip gliding: the next frames write positions too.
    void swipe(double dx) {
        for (const auto& event : korvix::sim::swipe(3, dx, 8)) {
            desk.desktop->inject(event);
            frames(1);
        }
    }
    void press(types::Operation operation) {
        ASSERT_TRUE(e.sender->send(platform::events::Command{types::Command::Window{std::move(operation)}}));
    }
    layout::Entity active_strip() {
        return *ecs::Query<layout::Entity, ecs::With<layout::LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world()).first();
    }
    std::optional<layout::Entity> focused() { return ecs::Query<layout::Entity, ecs::With<FocusedMarker>>(world()).first(); }
    // Focuses every column in turn. A window the display's edge held short
    // while it was parked is sent its size as it comes into view, and that
    // frame waits for the writes out; after this, glides only move windows.
    void every_column_in_view_once() {
        const std::size_t columns = world().get<layout::LayoutStrip>(active_strip())->columns().size();
        press(types::Operation::Focus{types::Direction::first()});
        for (std::size_t i = 0; i < columns; ++i) {
            frames(20);
            press(types::Operation::Focus{types::Direction::east()});
        }
        come_to_rest();
    }
    // Frames until the strip rests, then the writes of the last one.
    void come_to_rest() {
        for (int i = 0; i < 400 && world().has<Scrolling>(active_strip()); ++i) frames(1);
        frames(30);
        model::wait_for_position_writes(world());
        ASSERT_FALSE(world().has<Scrolling>(active_strip()));
    }
    // Every managed window stands on the desktop where its Position says and
    // where the engine's cached frame has it.
    void expect_windows_where_the_model_put_them() {
        for (auto [entity, window, position] : ecs::Query<layout::Entity, Window, Position>(world())) {
            const layout::Rect on_desktop = e.frame_of(window->id());
            EXPECT_EQ(on_desktop.min, (layout::Point{position.x, position.y})) << window->id();
            EXPECT_EQ(on_desktop, window->frame()) << window->id() << ": the cached frame is the window's";
        }
    }
};

TEST(SwipeOnDesktop, WindowsEndWhereTheyMustWhenACommandFollowsASwipeAtOnce) {
    struct Case {
        const char* name;
        // Acts in the frame after the swipe's last step, then checks the desktop.
        std::function<void(SwipeThenAct&)> then;
    };
    const std::vector<Case> cases = {
        {"nothing", [](SwipeThenAct& t) { t.come_to_rest(); }},
        {"a width command",
         [](SwipeThenAct& t) {
             const auto window = t.focused();
             ASSERT_TRUE(window);
             t.press(types::Operation::SetWidth{0.5});
             t.come_to_rest();
             const std::int32_t display = layout::width_of(t.world().get<Display>(
                 *ecs::Query<layout::Entity, ecs::With<ActiveDisplayMarker>>(t.world()).first())->bounds);
             EXPECT_EQ(layout::width_of(t.e.frame_of(t.world().get<Window>(*window)->window->id())),
                       layout::ratio_extent(0.5, display));
         }},
        {"a window closing",
         [](SwipeThenAct& t) {
             const layout::LayoutStrip& strip = *t.world().get<layout::LayoutStrip>(t.active_strip());
             ASSERT_GE(strip.column_heads().size(), 2u);
             const platform::macos::WindowId closing = t.world().get<Window>(strip.column_heads()[1])->window->id();
             t.desk.desktop->close_window(closing);
             t.come_to_rest();
             for (const Window& window : ecs::Query<Window>(t.world())) EXPECT_NE(window->id(), closing);
         }},
        {"the engine stopping",
         [](SwipeThenAct& t) {
             EXPECT_EQ(t.e.stop(), 0);
             for (const auto& [id, frame] : t.e.frames_at_start) EXPECT_EQ(t.e.frame_of(id), frame) << id << " is back";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SwipeThenAct t;
        t.every_column_in_view_once();
        t.press(types::Operation::Focus{types::Direction::first()});
        t.frames(20);
        t.come_to_rest();
        const std::int32_t before = t.world().get<Position>(t.active_strip())->x;
        t.swipe(-0.4);
        ASSERT_TRUE(t.world().has<Scrolling>(t.active_strip())) << "still gliding";
        ASSERT_FALSE(t.world().resource<model::PositionWritesInFlight>()->idle()) << "the last frame's writes are out";
        c.then(t);
        EXPECT_NE(t.world().get<Position>(t.active_strip())->x, before) << "the swipe scrolled the strip";
        if (std::string(c.name) != "the engine stopping") t.expect_windows_where_the_model_put_them();
    }
}


// Frames that only glide send their positions and go on; the windows lag the
// model while the writes are out. The next call to an application goes after
// them: a window's frame read then is where the model put it, and so is every
// window on the desktop.
TEST(SwipeOnDesktop, ACallToAnApplicationWhileWritesAreOutComesAfterThem) {
    SwipeThenAct t;
    t.press(types::Operation::Focus{types::Direction::first()});
    t.frames(20);
    t.come_to_rest();
    // The pool's workers busy: the writes the frames send stay out.
    ecs::testing::BusyPool held(*t.world().resource<ecs::TaskPool>());
    t.swipe(-0.4);
    ASSERT_TRUE(t.world().has<Scrolling>(t.active_strip())) << "still gliding";
    t.frames(2);
    ASSERT_FALSE(t.world().resource<model::PositionWritesInFlight>()->idle());

    std::optional<layout::Entity> lagging;
    for (auto [entity, window, position] : ecs::Query<layout::Entity, Window, Position>(t.world()))
        if (t.e.frame_of(window->id()).min != layout::Point{position.x, position.y}) lagging = entity;
    ASSERT_TRUE(lagging) << "the frames waited for their writes";

    const Position model = *t.world().get<Position>(*lagging);
    auto read = t.world().get<Window>(*lagging)->window->update_frame();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->min, (layout::Point{model.x, model.y})) << "the read went after the writes";
    for (auto [entity, window, position] : ecs::Query<layout::Entity, Window, Position>(t.world()))
        EXPECT_EQ(t.e.frame_of(window->id()).min, (layout::Point{position.x, position.y})) << window->id();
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
