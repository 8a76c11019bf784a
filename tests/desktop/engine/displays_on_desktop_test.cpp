// Displays in the engine as `run` assembles it, driven by the simulated
// desktop: unplugging and plugging back, sleep, the Dock and the active display.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "tests/desktop/engine/assembled_engine.h"

namespace korvix_engine::displays {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace sim = korvix::sim;
namespace macos = platform::macos;

// Two displays side by side, three windows tiled on each.
sim::WorldSpec two_displays() {
    // The new display spans x 1728 to 3648 and is pushed after the one the empty world already
    // has; the tests address the two as displays 2 and 1.
    sim::WorldSpec world = sim::empty_world();
    sim::DisplaySpec second;
    second.bounds = macos::Rect{{1728, 0}, {1920, 1080}};
    second.menu_bar_height = 24;
    world.displays.push_back(second);
    // Windows step 100 points to the right and are 500 wide, so Left covers x 100 to 800 and Right
    // 1900 to 2600. Each app thus starts wholly on one display, which the tests rely on when they
    // name a display's windows by their app.
    auto app = [](std::string name, double x) {
        sim::AppSpec spec;
        spec.bundle_id = "com.example." + name;
        spec.name = name;
        for (int i = 0; i < 3; ++i) {
            sim::WindowSpec window;
            window.title = name + " " + std::to_string(i + 1);
            window.frame = macos::Rect{{x + 100.0 * i, 100}, {500, 400}};
            spec.windows.push_back(window);
        }
        return spec;
    };
    world.apps = {app("Left", 100), app("Right", 1900)};
    return world;
}

// Starts the engine on the two displays and runs five frames before a test body begins, so that
// the strips and display entities can be looked up at once. The helpers look things up afresh on
// each call, some in the engine's world and some on the desktop, so a test can compare what the
// engine believes with where the windows really are.
struct DisplaysOnDesktop : korvix_engine::testing::AssembledEngine {
    DisplaysOnDesktop() : AssembledEngine("[options]\n", two_displays()) { frames(5); }

    // These two hide the base class's versions of the same names, which fixes the step at 50 ms
    // for every test here.
    void frames(int count) { AssembledEngine::frames(count, 50ms); }
    void run_for(ecs::Duration span) { AssembledEngine::run_for(span, 50ms); }
    // Empty once the engine has dropped the display, which is how the tests see an unplugging take
    // effect.
    std::optional<Entity> display_entity(std::uint32_t id) {
        for (auto [entity, display] : ecs::Query<Entity, Display>(world()))
            if (display.id == id) return entity;
        return std::nullopt;
    }
    // The display each window of the named app is on (by the middle of its frame), none for none.
    std::vector<std::optional<macos::DisplayId>> displays_of(const std::string& app) {
        std::vector<std::optional<macos::DisplayId>> out;
        const auto snapshot = desktop.desktop->snapshot();
        for (int i = 1; i <= 3; ++i) {
            const layout::Rect frame = desktop.frame_of(desktop.id_of(app + " " + std::to_string(i)));
            std::optional<macos::DisplayId> on;
            // Any overlap counts, so a window of which only a sliver shows is still on that
            // display. The comparisons are strict: a frame starting at x 1728 merely touches a
            // display ending there and is not on it. If a frame overlaps two displays, the later
            // one in the snapshot wins.
            for (const auto& display : snapshot.displays) {
                const auto& b = display.bounds;
                // On a display: some of it shows there.
                if (frame.min.x < b.max_x() && frame.max.x > b.origin.x && frame.min.y < b.max_y() &&
                    frame.max.y > b.origin.y)
                    on = display.id;
            }
            out.push_back(on);
        }
        return out;
    }
    // Goes from the title to the desktop's window id, then to the engine's entity, then to the
    // strip containing it. Empty if the engine has no entity for the window or no strip holds it,
    // as with a floating window.
    std::optional<Entity> strip_of(const std::string& title) {
        const auto window = entity_of(desktop.id_of(title));
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world()))
            if (window && strip.contains(*window)) return entity;
        return std::nullopt;
    }
    // Empty for an entity without a parent, which is the state of an orphaned strip.
    std::optional<Entity> parent_of(Entity e) {
        const auto* parent = world().get<ecs::ChildOf>(e);
        return parent ? std::optional(parent->parent) : std::nullopt;
    }
    // Gathers every carrier rather than the first, so comparing with a one-element vector also
    // proves that no other entity has the marker.
    template <typename Marker>
    std::vector<Entity> carrying() {
        std::vector<Entity> out;
        for (Entity entity : ecs::Query<Entity, ecs::With<Marker>>(world())) out.push_back(entity);
        return out;
    }
};

using Ons = std::vector<std::optional<macos::DisplayId>>;

TEST(DisplaysOnDesktop, UnpluggedWindowsStayOnTheDisplayThatStaysAndReturnWithTheirDisplay) {
    DisplaysOnDesktop engine;
    ASSERT_EQ(engine.displays_of("Right"), (Ons{2, 2, 2}));
    // The strip's entity is kept across the unplugging and the return, so the later checks show
    // that this same strip was moved between displays, not that a new one was built.
    const auto right_strip = engine.strip_of("Right 1");
    ASSERT_TRUE(right_strip);
    ASSERT_EQ(engine.parent_of(*right_strip), engine.display_entity(2));

    engine.desktop.desktop->remove_display(2);
    engine.run_for(1500ms);  // the read after 350 ms and the confirming one
    EXPECT_FALSE(engine.display_entity(2));
    EXPECT_EQ(engine.parent_of(*right_strip), engine.display_entity(1)) << "its Space joined display 1";
    EXPECT_EQ(engine.displays_of("Right"), (Ons{1, 1, 1}));
    EXPECT_EQ(engine.displays_of("Left"), (Ons{1, 1, 1}));

    engine.desktop.desktop->reconnect_display(2);
    engine.run_for(1500ms);
    // Asserted first because an empty parent would equal an empty display entity, and the next
    // comparison would then prove nothing.
    ASSERT_TRUE(engine.display_entity(2));
    EXPECT_EQ(engine.parent_of(*right_strip), engine.display_entity(2)) << "re-homed";
    EXPECT_EQ(engine.displays_of("Right"), (Ons{2, 2, 2}));
    EXPECT_EQ(engine.displays_of("Left"), (Ons{1, 1, 1}));
}

TEST(DisplaysOnDesktop, SpacesThatLeaveWithTheirDisplayWaitAsOrphansThenTheirWindowsAreRescued) {
    {
        DisplaysOnDesktop engine;
        const Entity right_strip = *engine.strip_of("Right 1");
        // With the second argument true the display's Spaces go with it, so the strip loses its
        // parent instead of joining display 1.
        engine.desktop.desktop->remove_display(2, true);
        engine.run_for(2s);
        EXPECT_FALSE(engine.parent_of(right_strip));
        EXPECT_TRUE(engine.world().has<Timeout>(right_strip)) << "an orphan for 30 s";
        // About 12 s have passed since the unplugging, well inside the 30 s wait, so the same
        // strip can still be claimed by its display.
        engine.run_for(10s);
        engine.desktop.desktop->reconnect_display(2);
        engine.run_for(2s);
        EXPECT_EQ(engine.parent_of(right_strip), engine.display_entity(2));
        EXPECT_FALSE(engine.world().has<Timeout>(right_strip));
        EXPECT_EQ(engine.displays_of("Right"), (Ons{2, 2, 2}));
    }
    {
        // A fresh engine, as this case needs the display to stay away for the whole wait.
        DisplaysOnDesktop engine;
        const Entity right_strip = *engine.strip_of("Right 1");
        engine.desktop.desktop->remove_display(2, true);
        // Longer than the 30 s wait, leaving room for the engine to notice the unplugging before
        // the countdown starts.
        engine.run_for(33s);
        EXPECT_FALSE(engine.world().is_alive(right_strip));
        for (int i = 1; i <= 3; ++i) {
            const auto window = engine.entity_of(engine.desktop.id_of("Right " + std::to_string(i)));
            ASSERT_TRUE(window);
            ASSERT_TRUE(engine.world().has<Unmanaged>(*window)) << "floating, not in a strip nobody shows";
        }
        EXPECT_EQ(engine.displays_of("Right"), (Ons{1, 1, 1}));
    }
}

TEST(DisplaysOnDesktop, SleepKeepsTheModelAndWakeFindsItAsItWas) {
    DisplaysOnDesktop engine;
    // The entities themselves are compared after sleep and wake: displays removed and made again
    // could have the same ids but would not be the same entities.
    const auto first = engine.display_entity(1), second = engine.display_entity(2);
    const auto right_strip = engine.strip_of("Right 1");
    engine.desktop.desktop->sleep();
    engine.run_for(5s);  // reads that find no display
    EXPECT_EQ(engine.display_entity(1), first);
    EXPECT_EQ(engine.display_entity(2), second);
    EXPECT_FALSE(engine.world().has<Timeout>(*right_strip)) << "nothing orphaned";
    engine.desktop.desktop->wake();
    engine.run_for(2s);
    EXPECT_EQ(engine.display_entity(2), second);
    EXPECT_EQ(engine.parent_of(*right_strip), second);
    EXPECT_EQ(engine.displays_of("Right"), (Ons{2, 2, 2}));
}

TEST(DisplaysOnDesktop, TheActiveDisplayAndTheDockFollowTheDesktop) {
    DisplaysOnDesktop engine;
    engine.desktop.desktop->set_active_display(2);
    engine.frames(2);
    EXPECT_TRUE(engine.world().has<ActiveDisplayMarker>(*engine.display_entity(2)));
    EXPECT_FALSE(engine.world().has<ActiveDisplayMarker>(*engine.display_entity(1)));

    engine.desktop.desktop->set_dock(sim::DockEdge::Bottom, 80, 2);
    engine.run_for(2s);
    const auto* dock = engine.world().get<DockPosition>(*engine.display_entity(2));
    ASSERT_NE(dock, nullptr);
    EXPECT_EQ(*dock, (DockPosition{DockPosition::Edge::Bottom, 80}));
    for (int i = 1; i <= 3; ++i) {
        const layout::Rect frame = engine.desktop.frame_of(engine.desktop.id_of("Right " + std::to_string(i)));
        // The display is 1080 high with its top at y 0, so an 80-point Dock leaves the windows
        // ending at 1000 or above; the next check wants them below 880, so that a strip which
        // merely shrank too far fails as well.
        EXPECT_LE(frame.max.y, 1080 - 80) << "the strip's windows end above the Dock";
        EXPECT_GT(frame.max.y, 1080 - 200) << "and fill the height above it";
    }
}

TEST(DisplaysOnDesktop, FocusingAWindowOnTheOtherDisplayLeavesOneStripInUseTheFocusedOnes) {
    DisplaysOnDesktop engine;
    const Entity left = *engine.strip_of("Left 1"), right = *engine.strip_of("Right 1");
    // The titles alternate between the displays, so every step has to take the focus and
    // active-strip markers off the other display's entities, not just add new ones.
    for (const char* title : {"Right 2", "Left 3", "Right 1", "Left 1"}) {
        engine.desktop.desktop->focus_window(engine.desktop.id_of(title));
        engine.frames(4);
        const Entity focused = *engine.entity_of(engine.desktop.id_of(title));
        EXPECT_EQ(engine.carrying<FocusedMarker>(), std::vector<Entity>{focused}) << title;
        EXPECT_EQ(engine.carrying<ActiveWorkspaceMarker>(), std::vector<Entity>{*engine.strip_of(title)}) << title;
        // Each display keeps showing its own strip.
        EXPECT_TRUE(engine.world().has<SelectedVirtualMarker>(left)) << title;
        // Being shown on a display and being the strip in use are separate markers: both strips
        // keep this one while the active marker moves between them.
        EXPECT_TRUE(engine.world().has<SelectedVirtualMarker>(right)) << title;
    }
    // Focus went back and forth, but no window may have changed display because of it.
    EXPECT_EQ(engine.displays_of("Right"), (Ons{2, 2, 2}));
    EXPECT_EQ(engine.displays_of("Left"), (Ons{1, 1, 1}));
}

}  // namespace
}  // namespace korvix_engine::displays
