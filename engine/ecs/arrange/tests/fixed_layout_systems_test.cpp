// The fixed grid and columns layouts and the layout focus through the engine's
// schedule: the configured policy of a workspace cuts its display into slots,
// windows get the slot frames (waiting ones go to the hidden corner), and
// leaving the layout gives the windows their sizes back.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "ecs/app.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/fixed_layout_systems.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/model_fixture.h"

namespace korvix_engine::arrange {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace ev = platform::events;
using testing::frame_of;

// Display 1 is 1440 × 900 at the origin with no menu bar: the usable area is
// the frame and the hidden corner is (1430, 890). Every window starts 500 × 400.
struct FixedFixture {
    // Declared first because the builder takes its world, and the display, application and strip
    // are in turn made by the builder.
    testing::EngineSchedule schedule;
    testing::ModelBuilder model{schedule.world()};
    layout::Entity display = model.display(1, {{0, 0}, {1440, 900}}, true, 0);
    layout::Entity app = model.application(5);
    layout::Entity strip = model.strip(display, 7, 0, {}, true);

    FixedFixture(core::LayoutMode mode, std::uint8_t slots, std::size_t windows) {
        world().remove_resource<Initializing>();
        auto state = testing::quiet_service_state();
        // The mode is set both in the configuration and on the strip below; a test that changes it
        // later has to change both. With a gap of 0 the slots are exact fractions of the display,
        // such as 1440 / 2 = 720.
        state.configuration.layout_mode = mode;
        state.configuration.layout_slots = slots;
        state.configuration.gap = 0;
        world().insert_resource(std::move(state));
        world().get_mut<layout::LayoutStrip>(strip)->layout_mode = mode;
        for (std::size_t i = 0; i < windows; ++i) add_window();
    }

    ecs::World& world() { return schedule.world(); }
    // Edits made through this reference do not mark the resource as changed. Use
    // change_configuration when a system has to notice the edit.
    service::ServiceState& service() { return world().resource_mut<service::ServiceState>().bypass_change_detection(); }
    void change_configuration(auto&& edit) { edit(world().resource_mut<service::ServiceState>()->configuration); }

    // Windows are numbered from 100 and step 40 to the right, so window 1 starts at (40, 30). It
    // goes into the strip as well as the world, which is what makes it managed; windows made
    // directly through the model stay outside the strip.
    layout::Entity add_window() {
        const auto count = static_cast<std::int32_t>(window_list.size());
        layout::Entity w = model.window(app, 100 + count, frame_of(40 * count, 30, 500, 400)).first;
        world().insert(w, LayoutPosition{});
        world().get_mut<layout::LayoutStrip>(strip)->append_window(w);
        window_list.push_back(w);
        return w;
    }
    layout::Entity window(std::size_t i) const { return window_list.at(i); }

    // Events are written before the update so that the same frame handles them. The clock moves by
    // 16 ms first, so each frame sees time pass.
    void frame(std::vector<platform::Event> events = {}) {
        for (auto& e : events) world().write_message(std::move(e));
        schedule.clock->advance(16ms);
        schedule.app.update();
    }
    // Reads through an optional, so a frame or a successful toggle must have given the strip its
    // fixed state beforehand.
    const layout::FixedState& state() { return *world().get<layout::LayoutStrip>(strip)->fixed; }
    // Where the window is headed: its pending move, else where it is.
    layout::Point target(layout::Entity w) {
        if (const auto* pending = world().get<RepositionMarker>(w)) return {pending->x, pending->y};
        const auto* position = world().get<Position>(w);
        return {position->x, position->y};
    }
    // Reads the bounds alone: unlike target, it does not look for a pending change, so the tests
    // expect new sizes to be in place when the frame ends.
    layout::Size size(layout::Entity w) {
        const auto* bounds = world().get<Bounds>(w);
        return {bounds->width, bounds->height};
    }

    // Declared last, yet ready for add_window, because the constructor's body runs after all
    // members are initialised. The index is the order of adding.
    std::vector<layout::Entity> window_list;
};

platform::Event window_command(types::Operation operation) {
    return ev::Command{types::Command{types::Command::Window{std::move(operation)}}};
}

TEST(FixedLayoutSystems, AGridGivesEachWindowGroupASlotAndGrowsWithTheStrip) {
    FixedFixture f(core::LayoutMode::Grid, 4, 2);
    // Put on beforehand to show that taking over the strip for a fixed layout also ends its
    // scrolling.
    f.world().insert(f.strip, Scrolling{});
    f.frame();
    EXPECT_TRUE(f.world().has<FixedProjection>(f.strip));
    EXPECT_FALSE(f.world().has<Scrolling>(f.strip));
    // Four slots are allowed, but two windows make only two, each half of the display wide and its
    // full height.
    ASSERT_EQ(f.state().slots.size(), 2u);
    EXPECT_EQ(f.size(f.window(0)), (layout::Size{720, 900}));
    EXPECT_EQ(f.target(f.window(0)), (layout::Point{0, 0}));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{720, 900}));
    EXPECT_EQ(f.target(f.window(1)), (layout::Point{720, 0}));
    EXPECT_EQ(*f.world().get<LayoutPosition>(f.window(1)), (LayoutPosition{720, 0}));

    // A third window splits the right half.
    f.add_window();
    f.frame();
    ASSERT_EQ(f.state().slots.size(), 3u);
    EXPECT_EQ(f.size(f.window(0)), (layout::Size{720, 900}));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{720, 450}));
    EXPECT_EQ(f.target(f.window(2)), (layout::Point{720, 450}));
    // The size from before the layout took over is remembered for each window, so that it can be
    // given back.
    EXPECT_EQ(f.state().saved_bounds.at(f.window(2)), (layout::Size{500, 400}));
}

TEST(FixedLayoutSystems, OverflowWaitsAsATabInTheSlotLastFocused) {
    FixedFixture f(core::LayoutMode::Grid, 4, 4);
    // Focus is set before the first frame so that slot 1 is on record as the last focused one when
    // the fifth window arrives and finds all four slots taken.
    f.world().insert(f.window(1), FocusedMarker{});
    f.frame();
    f.add_window();
    f.frame();
    ASSERT_EQ(f.state().slots.size(), 4u);
    EXPECT_EQ(f.state().last_slot, 1u);
    EXPECT_EQ(f.state().slots[1], (std::vector<layout::Entity>{f.window(1), f.window(4)}));
    EXPECT_EQ(f.state().tabbed, (std::vector<bool>{false, true, false, false}));
    // The focused window shows below the tab strip; the newcomer waits at the
    // hidden corner with its own size.
    EXPECT_EQ(f.target(f.window(1)), (layout::Point{720, 28}));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{720, 450 - 28}));
    EXPECT_EQ(f.target(f.window(4)), (layout::Point{1430, 890}));
    EXPECT_EQ(f.size(f.window(4)), (layout::Size{500, 400}));
}

TEST(FixedLayoutSystems, LeavingTheLayoutGivesTheSizesBack) {
    FixedFixture f(core::LayoutMode::Columns, 2, 2);
    f.frame();
    EXPECT_EQ(f.size(f.window(0)), (layout::Size{720, 900}));
    // The configured mode and the strip's own mode are changed together, just as the fixture's
    // constructor sets them together.
    f.change_configuration([](core::Config& c) { c.layout_mode = core::LayoutMode::Strip; });
    f.world().get_mut<layout::LayoutStrip>(f.strip)->layout_mode = core::LayoutMode::Strip;
    f.frame();
    EXPECT_FALSE(f.world().has<FixedProjection>(f.strip));
    EXPECT_EQ(f.size(f.window(0)), (layout::Size{500, 400}));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{500, 400}));
    // Once the sizes are back, the saved ones are cleared, so a later return to the layout does
    // not start from old values.
    EXPECT_FALSE(f.state().projected);
    EXPECT_TRUE(f.state().saved_bounds.empty());
    EXPECT_EQ(f.state().slots.size(), 2u);  // kept for a later return
}

TEST(FixedLayoutSystems, AParkedRowKeepsItsWindowsAtTheHiddenCornerAndFullScreenWindowsKeepTheirFrames) {
    FixedFixture f(core::LayoutMode::Grid, 4, 2);
    // Marks the strip as a parked row. It still counts as a fixed layout, but its windows wait at
    // the hidden corner instead of taking their slots.
    f.world().insert(f.strip, PreviousStripPosition{});
    f.world().insert(f.window(1), FullscreenExclusion{});
    f.frame();
    EXPECT_EQ(f.target(f.window(0)), (layout::Point{1430, 890}));
    EXPECT_TRUE(f.world().has<FixedProjection>(f.strip));
    // Still the frame the window was created with: full screen exempts it from both the slot and
    // the hidden corner.
    EXPECT_EQ(f.target(f.window(1)), (layout::Point{40, 30}));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{500, 400}));
}

TEST(FixedLayoutSystems, AStripThatNeverUsedAFixedLayoutGetsAnEmptyStateOnce) {
    FixedFixture f(core::LayoutMode::Strip, 4, 1);
    f.frame();
    ASSERT_TRUE(f.world().get<layout::LayoutStrip>(f.strip)->fixed.has_value());
    EXPECT_EQ(f.state(), layout::FixedState{});
    const auto changed = [&] {
        // Asks for the strip through a read-only reference, so that looking up the time of its
        // last change does not itself count as one.
        return ecs::Query<ecs::Ref<layout::LayoutStrip>>(f.world()).get(f.strip)->last_changed();
    };
    const auto first = changed();
    f.change_configuration([](core::Config& c) { c.gap = 4; });  // wakes the pass again
    f.frame();
    // The pass ran again and found the empty state already there, so it must not write it a second
    // time; a needless write would look like a change to other systems.
    EXPECT_EQ(changed(), first);
    EXPECT_FALSE(f.world().has<FixedProjection>(f.strip));
}

TEST(FixedLayoutSystems, ToggleFocusFillsTheDisplayAndToggleAgainRestores) {
    FixedFixture f(core::LayoutMode::Strip, 4, 3);
    f.world().insert(f.window(1), FocusedMarker{});
    f.frame();
    // The strip mode has no slots of its own, so this also shows that focus brings in the fixed
    // projection by itself.
    f.frame({window_command(types::Operation::ToggleFocus{})});
    EXPECT_EQ(f.state().focus, f.window(1));
    EXPECT_TRUE(f.world().has<FixedProjection>(f.strip));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{1440, 900}));
    EXPECT_EQ(f.target(f.window(1)), (layout::Point{0, 0}));
    EXPECT_EQ(f.target(f.window(0)), (layout::Point{1430, 890}));
    EXPECT_EQ(f.target(f.window(2)), (layout::Point{1430, 890}));

    f.frame({window_command(types::Operation::ToggleFocus{})});
    EXPECT_EQ(f.state().focus, std::nullopt);
    // With the focus gone, nothing in strip mode calls for the projection, so it ends and the
    // window gets back its 500 × 400.
    EXPECT_FALSE(f.world().has<FixedProjection>(f.strip));
    EXPECT_EQ(f.size(f.window(1)), (layout::Size{500, 400}));
}

TEST(FixedLayoutSystems, FullWidthTogglesTheFocusOnlyInAFixedLayoutAndExitFocusClearsIt) {
    FixedFixture strip_mode(core::LayoutMode::Strip, 4, 2);
    strip_mode.world().insert(strip_mode.window(0), FocusedMarker{});
    // The same command as in the grid below, but a strip in strip mode must not take it as a focus
    // toggle.
    strip_mode.frame({window_command(types::Operation::FullWidth{})});
    EXPECT_EQ(strip_mode.state().focus, std::nullopt);

    FixedFixture grid(core::LayoutMode::Grid, 4, 2);
    grid.world().insert(grid.window(0), FocusedMarker{});
    grid.frame({window_command(types::Operation::FullWidth{})});
    EXPECT_EQ(grid.state().focus, grid.window(0));
    grid.frame({window_command(types::Operation::ExitFocus{})});
    EXPECT_EQ(grid.state().focus, std::nullopt);
    // Back to its grid slot and not to the original 500 × 400, because the grid is still in force
    // after the focus ends.
    EXPECT_EQ(grid.size(grid.window(0)), (layout::Size{720, 900}));
}

TEST(FixedLayoutSystems, ToggleFocusRefusals) {
    FixedFixture f(core::LayoutMode::Strip, 4, 1);
    // Turns success into an empty string, so a toggle that wrongly succeeds shows up as a
    // mismatch.
    auto toggle = [&] {
        auto result = toggle_layout_focus(f.world());
        return result ? std::string() : result.error().message;
    };
    EXPECT_EQ(toggle(), "No focused window");

    // Made through the model and not added to the strip, which is why it counts as not managed.
    layout::Entity floating = f.model.window(f.app, 900, frame_of(0, 0, 300, 300)).first;
    f.world().insert(floating, FocusedMarker{});
    EXPECT_EQ(toggle(), "Focused window is not managed");

    // The unmanaged window still has the focus, so the new message shows that the pause is checked
    // ahead of it.
    f.service().paused = true;
    EXPECT_EQ(toggle(), "Window management is paused");

    // Paused: the key commands change nothing either.
    f.world().remove<FocusedMarker>(floating);
    // Window 0 is in the strip and could be focused, so the pause is the one thing left to stop
    // the command.
    f.world().insert(f.window(0), FocusedMarker{});
    f.frame({window_command(types::Operation::ToggleFocus{})});
    // No frame has run before the pause, so the strip may have no fixed state at all; that is
    // checked before state reads through it.
    EXPECT_FALSE(f.world().get<layout::LayoutStrip>(f.strip)->fixed && f.state().focus);
}

TEST(FixedLayoutSystems, ClearingFocusFindsTheActiveStripForAFloatingWindowAndMarksNothingWithoutFocus) {
    FixedFixture f(core::LayoutMode::Strip, 4, 2);
    f.world().insert(f.window(0), FocusedMarker{});
    // No frame has run yet, so the toggle cannot rely on the layout pass to have prepared the
    // strip's state.
    ASSERT_TRUE(toggle_layout_focus(f.world()));
    int snapshots = 0;
    const auto count_snapshot = [&](ecs::World&) { ++snapshots; };
    layout::Entity floating = f.model.window(f.app, 900, frame_of(0, 0, 300, 300)).first;
    // The floating window belongs to no strip, so the focus to clear has to be found through the
    // active one.
    clear_layout_focus(f.world(), floating);
    EXPECT_EQ(f.state().focus, std::nullopt);
    EXPECT_EQ(snapshots, 0);

    const auto changed = [&] {
        return ecs::Query<ecs::Ref<layout::LayoutStrip>>(f.world()).get(f.strip)->last_changed();
    };
    // Lets the schedule finish its own changes first, so that a later difference could only come
    // from the call under test.
    f.frame();
    const auto before = changed();
    // There is no focus left to clear, and the strip must not be marked as changed for it.
    clear_layout_focus(f.world(), std::nullopt);
    EXPECT_EQ(changed(), before);

    ASSERT_TRUE(toggle_layout_focus(f.world(), count_snapshot));
    EXPECT_EQ(snapshots, 1);
}

}  // namespace
}  // namespace korvix_engine::arrange
