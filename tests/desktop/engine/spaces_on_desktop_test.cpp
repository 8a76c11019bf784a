// Spaces in the engine as `run` assembles it, driven by the simulated desktop:
// switching Spaces switches strips, a window in native full screen comes back
// to its column, a window moved to another Space in Mission Control joins its
// strip, and a Space that goes takes its strips with it.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "engine/ecs/model/components.h"
#include "tests/desktop/engine/assembled_engine.h"

namespace korvix_engine::workspaces {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace sim = korvix::sim;
namespace macos = platform::macos;

// Takes the first display and the Space current on it before a test makes or switches Spaces, so
// `home` stays the Space the engine started on.
struct SpacesOnDesktop : korvix_engine::testing::AssembledEngine {
    macos::DisplayId display = 0;
    macos::SpaceId home = 0;

    SpacesOnDesktop() {
        const auto world = desktop.desktop->snapshot();
        display = world.displays.front().id;
        home = world.displays.front().current_space;
    }
    // At 50 ms a frame, the default 20 frames give the engine a second of simulated time to notice
    // a change and act on it.
    void frames(int count = 20) { AssembledEngine::frames(count, 50ms); }
    macos::WindowId id_of(const std::string& title) { return desktop.id_of(title); }
    // The strip in use: its Space and entity.
    std::optional<std::pair<std::uint64_t, Entity>> in_use() {
        // Goes through the whole query instead of stopping at the first match, so that a second
        // strip carrying the marker is noticed. Empty when no strip is in use; a test that
        // dereferences the result at once relies on there being one.
        std::optional<std::pair<std::uint64_t, Entity>> found;
        int count = 0;
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip, ecs::With<ActiveWorkspaceMarker>>(world())) {
            found = std::pair{strip.id, entity};
            ++count;
        }
        // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this
        // one has to return one.
        EXPECT_LE(count, 1) << "one strip in use";
        return found;
    }
    // The entity must carry a LayoutStrip, as the pointer is dereferenced unchecked. Tests keep
    // the entity and ask for the strip again after running frames.
    const LayoutStrip& strip(Entity e) { return *world().get<LayoutStrip>(e); }
    // A Space can hold several strips, told apart by `virtual_index`; this finds the one at row 0,
    // or nothing when the Space has none.
    std::optional<Entity> strip_of_space(std::uint64_t space) {
        for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world()))
            if (strip.id == space && strip.virtual_index == 0) return entity;
        return std::nullopt;
    }
};

TEST(SpacesOnDesktop, SwitchingTheSpaceSwitchesTheStripInUse) {
    SpacesOnDesktop engine;
    const macos::SpaceId other = engine.desktop.desktop->create_space(engine.display);
    // The strip is made by the engine in its own updates, so it can be looked up only after some
    // frames.
    engine.frames();
    const auto made = engine.strip_of_space(other);
    ASSERT_TRUE(made) << "a new Space has its strip";
    // Making a Space must not switch to it.
    EXPECT_EQ(engine.in_use()->first, engine.home);

    engine.desktop.desktop->switch_space(engine.display, other);
    engine.frames();
    EXPECT_EQ(engine.in_use()->first, other);
    engine.desktop.desktop->switch_space(engine.display, engine.home);
    engine.frames();
    EXPECT_EQ(engine.in_use()->first, engine.home);
    // By now the other Space has been entered and left again, and its strip must still hold the
    // marker.
    EXPECT_TRUE(engine.world().has<SelectedVirtualMarker>(*made)) << "each Space keeps its selected row";
}

TEST(SpacesOnDesktop, ANativeFullScreenWindowReturnsToItsColumn) {
    SpacesOnDesktop engine;
    const Entity ideas = engine.window("Ideas");
    const Entity home_strip = engine.in_use()->second;
    const auto found = engine.strip(home_strip).index_of(ideas);
    ASSERT_TRUE(found);
    // Column and column count are copied out now, as the strip itself changes when the window
    // leaves.
    const std::size_t column = *found;
    const std::size_t columns = engine.strip(home_strip).columns().size();

    engine.desktop.desktop->set_full_screen(engine.id_of("Ideas"), true);
    engine.frames();
    // Keeps the full-screen strip's entity too, so that its end can be checked once the Space is
    // gone.
    const auto full = engine.in_use();
    ASSERT_TRUE(full);
    EXPECT_NE(full->first, engine.home) << "the full-screen Space's strip is in use";
    EXPECT_FALSE(engine.strip(home_strip).contains(ideas));

    engine.desktop.desktop->set_full_screen(engine.id_of("Ideas"), false);
    // Twice the usual frames: the window has to come back and the full-screen strip has to go.
    engine.frames(40);
    EXPECT_EQ(engine.in_use()->first, engine.home);
    EXPECT_FALSE(engine.world().is_alive(full->second)) << "its strip went with the Space";
    ASSERT_TRUE(engine.strip(home_strip).index_of(ideas));
    EXPECT_EQ(*engine.strip(home_strip).index_of(ideas), column);
    // An equal count shows that the return neither split off an extra column nor cost a neighbour
    // its own.
    EXPECT_EQ(engine.strip(home_strip).columns().size(), columns);
}

TEST(SpacesOnDesktop, AWindowMovedInMissionControlJoinsTheSpacesStripOnTheNextSwitch) {
    SpacesOnDesktop engine;
    const macos::SpaceId other = engine.desktop.desktop->create_space(engine.display);
    engine.frames();
    const Entity travel = engine.window("Travel");
    engine.desktop.desktop->move_window_to_space(engine.id_of("Travel"), other);
    engine.frames();
    // The same entity is looked for in the other strip below, so it has to outlive the move.
    ASSERT_TRUE(engine.world().is_alive(travel)) << "moved, not closed";

    engine.desktop.desktop->switch_space(engine.display, other);
    engine.frames();
    const auto there = engine.strip_of_space(other);
    ASSERT_TRUE(there);
    EXPECT_TRUE(engine.strip(*there).contains(travel));
    // The window must have left its old strip as well, or two strips would lay it out.
    EXPECT_FALSE(engine.strip(*engine.strip_of_space(engine.home)).contains(travel));
}

TEST(SpacesOnDesktop, ASpaceThatGoesLeavesNoStripAndNoWindowBehind) {
    SpacesOnDesktop engine;
    const macos::SpaceId other = engine.desktop.desktop->create_space(engine.display);
    engine.frames();
    engine.desktop.desktop->switch_space(engine.display, other);
    engine.frames();
    // No frame runs between the move and the switch home, so the engine meets both together.
    // Coming back to the Space afterwards is what brings the window into its strip.
    engine.desktop.desktop->move_window_to_space(engine.id_of("Travel"), other);
    engine.desktop.desktop->switch_space(engine.display, engine.home);
    engine.frames();
    engine.desktop.desktop->switch_space(engine.display, other);
    engine.frames();
    const Entity travel = engine.window("Travel");
    // The precondition of the test: without the window in this strip, its destruction would have
    // nothing to hand over.
    ASSERT_TRUE(engine.strip(*engine.strip_of_space(other)).contains(travel));

    // The Space destroyed is the one on show, so the engine must change to the home strip and also
    // rescue the window.
    engine.desktop.desktop->destroy_space(other);
    engine.frames();
    EXPECT_FALSE(engine.strip_of_space(other));
    EXPECT_EQ(engine.in_use()->first, engine.home);
    EXPECT_TRUE(engine.strip(engine.in_use()->second).contains(travel)) << "its window joined the strip in use";
}

}  // namespace
}  // namespace korvix_engine::workspaces
