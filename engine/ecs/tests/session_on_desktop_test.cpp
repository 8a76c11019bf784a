// Save, restart, restore on the simulated desktop: the first engine writes the
// session as it stops, an application restarts in between, and the next engine
// reads the file at start and puts the windows back into their strips, rows and
// tab groups, reading their identity through the real window interface.

#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/components.h"
#include "engine/ecs/session_restore.h"
#include "engine/ecs/tests/engine_on_desktop.h"
#include "engine/ecs/tests/fake_windows.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/tests/scoped_environment.h"
#include "engine/formats/session_file.h"
#include "sim/world.h"

namespace korvix_engine::startup {
namespace {

using layout::LayoutStrip;
using layout::StripColumn;
using model::Entity;
using testing::EngineOnDesktop;
namespace macos = platform::macos;

// Takes windows into an engine's model the way the lifecycle does: each under an
// application entity of its process, with its size.
struct Adopter {
    EngineOnDesktop& engine;
    std::map<macos::Pid, Entity> applications;

    // Finds the window by its title in the simulated desktop, reuses or spawns the application
    // entity of its process, then manages the window and makes it a child of that application. The
    // title must match exactly, since the id is looked up from it.
    Entity adopt(const std::string& title) {
        const macos::WindowId id = engine.id_of(title);
        const auto sim = engine.desktop.desktop->window(id);
        // For a process not seen yet, operator[] inserts a default entity, which the placeholder
        // test below takes to mean that no application was spawned. Holding a reference lets the
        // loop fill in the map entry itself, so the next window of the process finds it.
        Entity& application = applications[sim->pid];
        if (application.is_placeholder()) {
            for (const auto& process : engine.desktop.desktop->snapshot().processes)
                if (process.pid == sim->pid)
                    application =
                        engine.world().spawn(model::Application{std::make_unique<model::testing::FakeApplication>(
                            process.pid, process.psn, process.bundle_id)});
        }
        const Entity window = engine.manage(id);
        const layout::Rect frame = engine.frame_of(id);
        engine.world().insert(window, ecs::ChildOf{application},
                              model::Bounds{layout::width_of(frame), layout::height_of(frame)});
        return window;
    }
};

// Returns the first display the query yields, and throws when there is none so that a test stops
// at the cause.
Entity display_entity(ecs::World& world) {
    for (auto [entity, display] : ecs::Query<Entity, model::Display>(world)) return entity;
    throw std::runtime_error("no display");
}

TEST(SessionOnDesktop, WindowsGoBackToTheirStripsAfterARestart) {
    testing::DesktopFixture desktop;
    // Both engines live inside this scope, so the second reads the very file the first one writes.
    testing_support::ScopedEnvironment state_path("KORVIX_STATE_PATH", (desktop.folder / "session.json").string());
    const macos::SpaceId space = desktop.desktop->snapshot().spaces.front().id;
    {
        // The inner scope destroys the first engine before the second one is built on the same
        // desktop.
        EngineOnDesktop first(desktop);
        Adopter take{first};
        model::testing::ModelBuilder model{first.world()};
        const Entity display = display_entity(first.world());
        // Row 0 holds Recents and a tab group of Shopping and Ideas, and row 1 holds zsh. This is
        // the arrangement the restore has to reproduce.
        model.strip(display, space, 0,
                    {StripColumn::single(take.adopt("Recents")),
                     StripColumn::tabs({take.adopt("Shopping"), take.adopt("Ideas")})},
                    true);
        model.strip(display, space, 1, {StripColumn::single(take.adopt("zsh — 80×24"))});
        EXPECT_EQ(first.stop(), 0);
    }
    ASSERT_TRUE(formats::load_saved_state(desktop.folder / "session.json")) << "saved as the engine stopped";

    // Notes restarts: its windows come back with a new process and new ids.
    macos::WindowId old_ideas = 0;
    macos::Pid notes = 0;
    // Records the window id and process before the quit: the process is needed to end the
    // application, the id to show later that it changed.
    for (const auto& window : desktop.desktop->snapshot().windows)
        if (window.title == "Ideas") std::tie(old_ideas, notes) = std::pair(window.id, window.pid);
    desktop.desktop->quit_app(notes);
    for (const auto& app : korvix::sim::default_world().apps)
        if (app.bundle_id == "com.apple.Notes") desktop.desktop->launch_app(app);

    EngineOnDesktop next(desktop);
    ASSERT_TRUE(next.world().has_resource<formats::OndrikState>()) << "read at start-up";
    Adopter take{next};
    std::vector<Entity> found;
    // Start Page and Travel were in none of the saved strips. All six windows go into row 0 as
    // single columns and in another order, so the saved order, the tab group and row 1 cannot come
    // from this starting layout.
    for (const char* title : {"Start Page", "zsh — 80×24", "Travel", "Ideas", "Shopping", "Recents"})
        found.push_back(take.adopt(title));
    std::vector<StripColumn> columns;
    for (Entity window : found) columns.push_back(StripColumn::single(window));
    model::testing::ModelBuilder{next.world()}.strip(display_entity(next.world()), space, 0, columns, true);
    const Entity start_page = found[0], zsh = found[1], travel = found[2], ideas = found[3], shopping = found[4],
                 recents = found[5];
    // With a new id, Ideas cannot have been recognised by its old window id.
    EXPECT_NE(next.id_of("Ideas"), old_ideas);

    // Triggered only after the windows are in the model, because the restore rearranges entities
    // that already exist.
    next.world().trigger(model::SessionRestoreTrigger{});

    std::map<std::uint32_t, const LayoutStrip*> rows;
    // Keyed by virtual index, so the checks don't depend on the order in which the query yields
    // the strips.
    for (const LayoutStrip& strip : ecs::Query<LayoutStrip>(next.world()))
        if (strip.id == space) rows[strip.virtual_index] = &strip;
    ASSERT_EQ(rows.size(), 2u);
    // Saved columns come first in their saved order. The two windows unknown to the session follow
    // in the order they had: Start Page, then Travel.
    EXPECT_EQ(rows[0]->columns,
              (std::deque<StripColumn>{StripColumn::single(recents), StripColumn::tabs({shopping, ideas}),
                                       StripColumn::single(start_page), StripColumn::single(travel)}));
    // zsh was adopted into row 0, so finding it alone in row 1 shows that it was moved.
    EXPECT_EQ(rows[1]->all_windows(), std::vector<Entity>{zsh});
    ASSERT_NE(next.world().get<model::RestoredWidth>(recents), nullptr);
    EXPECT_TRUE(next.world().has_resource<lifecycle::SessionRestore>());
}

}  // namespace
}  // namespace korvix_engine::startup
