// Stopping the assembled engine on a simulated desktop: windows that the engine
// moved and resized go back where they were before it managed them, a window
// that can no longer go back keeps its parked record, and a tiled window with
// nothing to go back to at least comes back on screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/ecs/components.h"
#include "engine/ecs/tests/engine_on_desktop.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/service/parked_frames.h"
#include "engine/service/service_state.h"

namespace korvix_engine::startup {
namespace {

using namespace model;
namespace macos = platform::macos;

using testing::EngineOnDesktop;
using testing::rect;
using testing::sim_rect;

TEST(ExitOnDesktop, MovedWindowsGoBackAndOnlyTheirParkedRecordsGo) {
    EngineOnDesktop e;
    struct Managed {
        const char* title;
        layout::Rect laid_out;  // where the engine puts it
        Entity entity{};
        macos::WindowId id = 0;
        layout::Rect before{};
    };
    std::vector<Managed> windows = {
        {"Recents", rect(0, 37, 864, 1080)},             // a column at the left edge
        {"zsh — 80×24", rect(864, 37, 864, 1080)},       // a column beside it
        {"Shopping", rect(1728, 37, 864, 1080)},         // scrolled off to the right
        {"Ideas", rect(-864, 37, 864, 1080)},            // scrolled off to the left
        {"Start Page", rect(1718, 1107, 864, 1080)},     // a hidden row, parked in the corner
    };
    std::vector<layout::StripColumn> columns;
    for (Managed& w : windows) {
        w.id = e.id_of(w.title);
        w.before = e.frame_of(w.id);
        w.entity = e.manage(w.id);
        columns.push_back(layout::StripColumn::single(w.entity));
    }
    ASSERT_EQ(e.service().saved_frames.size(), windows.size());
    for (const Managed& w : windows) EXPECT_EQ(e.service().saved_frames.at(w.entity), w.before) << w.title;

    for (const Managed& w : windows) e.place(w.entity, w.laid_out);
    for (const Managed& w : windows) EXPECT_NE(e.frame_of(w.id), w.before) << w.title << " was moved";
    // The last window's app no longer lets it be resized, so it cannot go back.
    const Managed& stuck = windows.back();
    e.desktop.desktop->edit_window(stuck.id, [](korvix::sim::SimWindow& w) { w.resizable = false; });

    // A fixed layout keeps the saved frames on file.
    model::testing::ModelBuilder model{e.world()};
    Entity strip = model.strip(std::nullopt, 1, 0, std::move(columns), true);
    e.world().insert(strip, FixedProjection{});
    e.app->update();
    ASSERT_EQ(service::load_parked_frames(e.parked_file).size(), windows.size());

    EXPECT_EQ(e.stop(), 0);
    for (std::size_t i = 0; i + 1 < windows.size(); ++i)
        EXPECT_EQ(e.frame_of(windows[i].id), windows[i].before) << windows[i].title << " is back";
    EXPECT_NE(e.frame_of(stuck.id), stuck.before);
    const service::ParkedFrames kept = service::load_parked_frames(e.parked_file);
    ASSERT_EQ(kept.size(), 1u) << "only the window that is not back keeps its record";
    EXPECT_TRUE(kept.contains(std::int32_t(stuck.id)));
    EXPECT_EQ(service::process_parked_frames().try_copy()->size(), 1u);
}

TEST(ExitOnDesktop, AWindowDraggedSinceTheEngineLastLookedStillGoesBack) {
    EngineOnDesktop e;
    const macos::WindowId id = e.id_of("Travel");
    const layout::Rect before = e.frame_of(id);
    e.manage(id);
    e.desktop.desktop->user_set_frame(id, sim_rect(rect(300, 200, 700, 500)));  // the engine never hears of it
    EXPECT_EQ(e.stop(), 0);
    EXPECT_EQ(e.frame_of(id), before);
}

TEST(ExitOnDesktop, ATiledWindowWithoutASavedFrameComesBackOnScreen) {
    EngineOnDesktop e;
    const macos::WindowId tiled_id = e.id_of("Travel");
    const macos::WindowId floating_id = e.id_of("Korvix — Documentation");
    const Entity tiled = e.manage(tiled_id);
    const Entity floating = e.manage(floating_id);
    e.world().insert(floating, Unmanaged{});
    e.app->update();
    e.service().saved_frames.clear();  // nothing recorded: nothing to go back to
    e.place(tiled, rect(2400, 300, 480, 420));
    e.desktop.desktop->user_set_frame(floating_id, sim_rect(rect(2400, 300, 500, 400)));

    EXPECT_EQ(e.stop(), 0);
    EXPECT_EQ(e.frame_of(tiled_id), rect(1728 - 480, 300, 480, 420)) << "wholly on the display";
    EXPECT_EQ(*e.world().get<Position>(tiled), (Position{1728 - 480, 300}));
    EXPECT_EQ(e.frame_of(floating_id), rect(2400, 300, 500, 400)) << "the user's floating window stays";
}

}  // namespace
}  // namespace korvix_engine::startup
