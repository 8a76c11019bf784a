// Save, restart, restore on the simulated desktop: the first engine writes the
// session as it stops, an application restarts in between, and the next engine
// reads the file at start and puts the windows back into their strips, rows and
// tab groups, reading their identity through the real window interface.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/testing/patience.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/session/session_restore.h"
#include "tests/desktop/engine/engine_on_desktop.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/tests/scoped_environment.h"
#include "engine/formats/session_file.h"
#include "sim/world.h"

namespace korvix_engine::session {
namespace {

using layout::LayoutStrip;
using layout::StripColumn;
using model::Entity;
using testing::EngineOnDesktop;
namespace macos = platform::macos;

Entity display_entity(ecs::World& world) {
    for (auto [entity, display] : ecs::Query<Entity, model::Display>(world)) return entity;
    throw std::runtime_error("no display");
}

Entity active_strip(ecs::World& world) {
    for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip, ecs::With<model::ActiveWorkspaceMarker>>(world))
        return entity;
    throw std::runtime_error("no active strip");
}

// The window's frame, when the desktop shows it where the model has it and the
// engine has no move or resize still to send.
std::optional<layout::Rect> shown_as_modelled(EngineOnDesktop& engine, Entity window) {
    ecs::World& world = engine.world();
    if (!ecs::Query<Entity, ecs::With<model::RepositionMarker>>(world).is_empty() ||
        !ecs::Query<Entity, ecs::With<model::ResizeMarker>>(world).is_empty())
        return std::nullopt;
    const model::Position* position = world.get<model::Position>(window);
    const model::Bounds* bounds = world.get<model::Bounds>(window);
    if (position == nullptr || bounds == nullptr) return std::nullopt;
    const layout::Rect modelled{{position->x, position->y}, {position->x + bounds->width, position->y + bounds->height}};
    if (engine.frame_of((*world.get<model::Window>(window))->id()) != modelled) return std::nullopt;
    return modelled;
}

TEST(SessionOnDesktop, WindowsGoBackToTheirStripsAfterARestart) {
    testing::DesktopFixture desktop;
    testing_support::ScopedEnvironment state_path("KORVIX_STATE_PATH", (desktop.folder / "session.json").string());
    const macos::SpaceId space = desktop.desktop->snapshot().spaces.front().id;
    {
        EngineOnDesktop first(desktop);
        // The engine took every window into the Space's strip; the user put some of them
        // into a tab group and a second row, left the rest out of the strips and
        // widened the first column.
        const auto window = [&](const char* title) { return first.window(title); };
        ASSERT_TRUE(first.world()
                        .get_mut<LayoutStrip>(active_strip(first.world()))
                        ->replace_columns({StripColumn::single(window("Recents")),
                                           StripColumn::tabs({window("Shopping"), window("Ideas")})})
                        .ok());
        testing::ModelBuilder{first.world()}.strip(display_entity(first.world()), space, 1,
                                                          {StripColumn::single(window("zsh — 80×24"))});
        const macos::WindowId recents = first.id_of("Recents");
        const Entity recents_entity = window("Recents");
        // The engine lays the new columns out before the user touches a window:
        // a resize made while the engine's own write is on its way loses to that
        // write, as on a Mac, and on a busy machine the write can come late.
        std::optional<layout::Rect> laid_out;
        korvix::testing::wait_until([&] {
            first.app->update();
            const std::optional<layout::Rect> before = std::exchange(laid_out, shown_as_modelled(first, recents_entity));
            return laid_out && laid_out == before;
        });
        ASSERT_TRUE(laid_out) << "the engine laid the columns out";
        layout::Rect wider = first.frame_of(recents);
        wider.max.x = wider.min.x + 1000;
        desktop.desktop->user_set_frame(recents, testing::sim_rect(wider));
        // The resize arrives through the run loop, whose drain has a time budget:
        // on a busy machine it can take a while.
        korvix::testing::wait_until([&] {
            first.app->update();
            return first.world().get<model::Bounds>(recents_entity)->width == 1000;
        });
        ASSERT_EQ(first.world().get<model::Bounds>(recents_entity)->width, 1000) << "the engine saw the resize";
        EXPECT_EQ(first.stop(), 0);
    }
    ASSERT_TRUE(formats::load_saved_state(desktop.folder / "session.json")) << "saved as the engine stopped";

    // Notes restarts: its windows come back with a new process and new ids.
    macos::WindowId old_ideas = 0;
    macos::Pid notes = 0;
    for (const auto& window : desktop.desktop->snapshot().windows)
        if (window.title == "Ideas") std::tie(old_ideas, notes) = std::pair(window.id, window.pid);
    desktop.desktop->quit_app(notes);
    for (const auto& app : korvix::sim::default_world().apps)
        if (app.bundle_id == "com.apple.Notes") desktop.desktop->launch_app(app);

    // The next engine restores the session as its start-up ends: no hand-made strips.
    EngineOnDesktop next(desktop);
    ASSERT_TRUE(next.world().has_resource<formats::OndrikState>()) << "read at start-up";
    const auto window = [&](const char* title) { return next.window(title); };
    const Entity start_page = window("Start Page"), zsh = window("zsh — 80×24"), travel = window("Travel"),
                 ideas = window("Ideas"), shopping = window("Shopping"), recents = window("Recents"),
                 documentation = window("Korvix — Documentation");
    EXPECT_NE(next.id_of("Ideas"), old_ideas);

    std::map<std::uint32_t, const LayoutStrip*> rows;
    for (const LayoutStrip& strip : ecs::Query<LayoutStrip>(next.world()))
        if (strip.id == space) rows[strip.virtual_index] = &strip;
    ASSERT_EQ(rows.size(), 2u);
    // The restored columns first, then the windows that were on the row and not saved.
    ASSERT_EQ(rows[0]->columns().size(), 5u);
    EXPECT_EQ(rows[0]->columns()[0], StripColumn::single(recents));
    EXPECT_EQ(rows[0]->columns()[1], StripColumn::tabs({shopping, ideas}));
    std::set<Entity> rest;
    for (std::size_t i = 2; i < rows[0]->columns().size(); ++i) {
        ASSERT_EQ(rows[0]->columns()[i].windows().size(), 1u);
        rest.insert(rows[0]->columns()[i].windows().front());
    }
    EXPECT_EQ(rest, (std::set<Entity>{start_page, travel, documentation}));
    EXPECT_EQ(rows[1]->all_windows(), std::vector<Entity>{zsh});
    EXPECT_EQ(next.world().get<model::Bounds>(recents)->width, 1000) << "its width came back";
    EXPECT_TRUE(next.world().has_resource<session::SessionRestore>());
}

}  // namespace
}  // namespace korvix_engine::session
