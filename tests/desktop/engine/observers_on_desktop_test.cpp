// The window-state observers and the system triggers in the engine as `run`
// assembles it, driven by what happens on the simulated desktop: minimising,
// hiding, closing, the appearance, Mission Control and the Dock.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "tests/desktop/engine/assembled_engine.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::window_state {
namespace {

using namespace std::chrono_literals;
using namespace model;
namespace sim = korvix::sim;
namespace macos = platform::macos;

// Changes windows, applications and system settings on the simulated desktop, runs some frames and
// checks what the engine's model made of it. Window and process ids are looked up on the desktop,
// while tiling and the reason for leaving it are read from the model, so the two sides are
// compared rather than one with itself. Every desktop change needs frames before it is checked,
// since the model follows only then.
struct DesktopEngine : testing::AssembledEngine {
    // Ten frames of 50 ms give a change half a second of virtual time to arrive and settle.
    void frames(int count = 10) { AssembledEngine::frames(count, std::chrono::milliseconds(50)); }
    macos::WindowId id_of(const std::string& title) {
        for (const auto& window : desktop.desktop->snapshot().windows)
            if (window.title == title) return window.id;
        // Throwing ends the test at the misspelt or missing title, instead of letting it go on
        // with an id that matches nothing.
        throw std::runtime_error("no window " + title);
    }
    macos::Pid pid_of(const std::string& name) {
        for (const auto& process : desktop.desktop->snapshot().processes)
            if (process.name == name) return process.pid;
        throw std::runtime_error("no application " + name);
    }
    // False both for a window the engine does not know and for one in a strip that is not active.
    bool tiled(macos::WindowId id) {
        auto entity = entity_of(id);
        if (!entity) return false;
        for (const LayoutStrip& strip : ecs::Query<LayoutStrip, ecs::With<ActiveWorkspaceMarker>>(world()))
            if (strip.contains(*entity)) return true;
        return false;
    }
    // Empty for a managed window as well as for an unknown one, so the tests pair it with a check
    // of the strip.
    std::optional<std::uint8_t> reason(macos::WindowId id) {
        auto entity = entity_of(id);
        const Unmanaged* unmanaged = entity ? world().get<Unmanaged>(*entity) : nullptr;
        return unmanaged ? std::optional<std::uint8_t>(unmanaged->reason) : std::nullopt;
    }
};

TEST(ObserversOnDesktop, MinimisingHidingAndClosingTakeWindowsOutAndBringThemBack) {
    DesktopEngine engine;
    // Taken before anything changes: after the close, the title of "Travel" could no longer be
    // looked up.
    const macos::WindowId ideas = engine.id_of("Ideas"), shopping = engine.id_of("Shopping"),
                          travel = engine.id_of("Travel"), recents = engine.id_of("Recents");
    ASSERT_TRUE(engine.tiled(ideas)) << "the windows of the Space start in its strip";

    engine.desktop.desktop->minimize(ideas);
    engine.frames();
    EXPECT_FALSE(engine.tiled(ideas));
    EXPECT_EQ(engine.reason(ideas), Unmanaged::Minimized);
    engine.desktop.desktop->deminimize(ideas);
    engine.frames();
    EXPECT_TRUE(engine.tiled(ideas));
    EXPECT_EQ(engine.reason(ideas), std::nullopt);

    engine.desktop.desktop->hide_app(engine.pid_of("Notes"));
    engine.frames();
    // Hiding acts on the whole application, so all three Notes windows leave, each with the hidden
    // reason and not the minimized one.
    for (macos::WindowId id : {ideas, shopping, travel}) {
        EXPECT_FALSE(engine.tiled(id)) << id;
        EXPECT_EQ(engine.reason(id), Unmanaged::Hidden) << id;
    }
    EXPECT_TRUE(engine.tiled(recents)) << "another application's window stays";
    engine.desktop.desktop->unhide_app(engine.pid_of("Notes"));
    engine.frames();
    for (macos::WindowId id : {ideas, shopping, travel}) EXPECT_TRUE(engine.tiled(id)) << id;

    engine.desktop.desktop->close_window(travel);
    engine.frames();
    // A closed window loses its entity altogether, unlike a minimized or hidden one, which stays
    // in the model with a reason.
    EXPECT_FALSE(engine.entity_of(travel));
    EXPECT_TRUE(engine.tiled(ideas));
}

TEST(ObserversOnDesktop, TheAppearanceMissionControlAndTheDockAreFollowed) {
    DesktopEngine engine;
    engine.desktop.desktop->set_theme(true);
    engine.frames();
    EXPECT_TRUE(engine.world().resource<DarkMode>()->dark);

    engine.desktop.desktop->mission_control(sim::MissionControl::AllWindows);
    engine.frames();
    EXPECT_TRUE(engine.world().resource<MissionControlActive>()->active);
    engine.desktop.desktop->mission_control(sim::MissionControl::Hidden);
    engine.frames();
    EXPECT_FALSE(engine.world().resource<MissionControlActive>()->active);

    engine.desktop.desktop->set_dock(sim::DockEdge::Left, 64);
    auto display = ecs::Query<Entity, Display, ecs::With<ActiveDisplayMarker>>(engine.world()).first();
    ASSERT_TRUE(display);
    // The test sends the geometry trigger to the display itself, and one frame is then enough for
    // the Dock's new edge and size to be read.
    engine.world().trigger_targets(DisplayGeometryChanged{}, std::get<0>(*display));
    engine.frames(1);
    // Fetched after the frame, so that it shows the component as the trigger left it.
    const DockPosition* dock = engine.world().get<DockPosition>(std::get<0>(*display));
    ASSERT_TRUE(dock);
    EXPECT_EQ(*dock, (DockPosition{DockPosition::Edge::Left, 64}));
}

}  // namespace
}  // namespace korvix_engine::window_state
