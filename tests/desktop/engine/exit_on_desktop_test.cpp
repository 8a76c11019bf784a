// Stopping the assembled engine on a simulated desktop: windows that the engine
// moved and resized go back where they were before it managed them, a window
// that can no longer go back keeps its parked record, and a tiled window with
// nothing to go back to at least comes back on screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "tests/desktop/engine/engine_on_desktop.h"
#include "engine/formats/parked_frames.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::session {
namespace {

using namespace model;
namespace macos = platform::macos;

using testing::EngineOnDesktop;
using testing::rect;
using testing::sim_rect;

// The strip the engine's intake put the window into.
Entity strip_holding(ecs::World& world, Entity window) {
    for (auto [entity, strip] : ecs::Query<Entity, LayoutStrip>(world))
        if (strip.contains(window)) return entity;
    throw std::runtime_error("the window is in no strip");
}

TEST(ExitOnDesktop, MovedWindowsGoBackAndOnlyTheirParkedRecordsGo) {
    EngineOnDesktop e;
    // Every window the engine took in has the frame it had before the engine started on record.
    std::map<Entity, macos::WindowId> managed;
    for (auto [entity, window] : ecs::Query<Entity, Window>(e.world())) managed[entity] = window->id();
    ASSERT_EQ(managed.size(), e.frames_at_start.size());
    ASSERT_EQ(e.service().saved_frames.size(), managed.size());
    for (const auto& [entity, id] : managed) EXPECT_EQ(e.service().saved_frames.at(entity), e.frames_at_start.at(id));

    // A fixed layout of four slots: windows fill the slots, the other tabs wait
    // parked in the corner, and the saved frames are kept on file.
    e.world().resource_mut<service::ServiceState>()->configuration.layout_mode = core::LayoutMode::Grid;
    e.app->update();
    const Entity strip = strip_holding(e.world(), e.window("Recents"));
    ASSERT_TRUE(e.world().has<FixedProjection>(strip));
    for (const auto& [entity, id] : managed) EXPECT_NE(e.frame_of(id), e.frames_at_start.at(id)) << id << " was moved";
    ASSERT_TRUE(e.service().parked_write);
    e.service().parked_write->wait();
    ASSERT_EQ(formats::load_parked_frames(e.parked_file).size(), managed.size());

    // One window's app no longer lets it be resized, so it cannot go back.
    const macos::WindowId stuck = e.id_of("Start Page");
    e.desktop.desktop->edit_window(stuck, [](korvix::sim::SimWindow& w) { w.resizable = false; });

    EXPECT_EQ(e.stop(), 0);
    for (const auto& [entity, id] : managed) {
        if (id != stuck) {
            EXPECT_EQ(e.frame_of(id), e.frames_at_start.at(id)) << id << " is back";
        }
    }
    EXPECT_NE(e.frame_of(stuck), e.frames_at_start.at(stuck));
    const formats::ParkedFrames kept = formats::load_parked_frames(e.parked_file);
    ASSERT_EQ(kept.size(), 1u) << "only the window that is not back keeps its record";
    EXPECT_TRUE(kept.contains(std::int32_t(stuck)));
    EXPECT_EQ(formats::process_parked_frames().try_copy()->size(), 1u);
}

TEST(ExitOnDesktop, AWindowDraggedSinceTheEngineLastLookedStillGoesBack) {
    EngineOnDesktop e;
    const macos::WindowId id = e.id_of("Travel");
    const layout::Rect before = e.frames_at_start.at(id);
    EXPECT_EQ(e.service().saved_frames.at(e.window("Travel")), before);
    e.desktop.desktop->user_set_frame(id, sim_rect(rect(300, 200, 700, 500)));  // the engine never hears of it
    EXPECT_EQ(e.stop(), 0);
    EXPECT_EQ(e.frame_of(id), before);
}

TEST(ExitOnDesktop, AWindowParkedAtTheDisplaysFarEdgeGetsItsWholeSizeBack) {
    EngineOnDesktop e;
    const macos::WindowId id = e.id_of("Travel");
    // A column scrolled off to the right, parked as a sliver: sizes written there stop at the edge.
    e.place(e.window("Travel"), rect(1723, 37, 100, 1080));
    ASSERT_EQ(e.frame_of(id), rect(1723, 37, 100, 1080));
    EXPECT_EQ(e.stop(), 0);
    EXPECT_EQ(e.frame_of(id), e.frames_at_start.at(id));
}

TEST(ExitOnDesktop, ATiledWindowWithoutASavedFrameComesBackOnScreen) {
    EngineOnDesktop e;
    const macos::WindowId tiled_id = e.id_of("Travel");
    const macos::WindowId floating_id = e.id_of("Korvix — Documentation");
    const Entity tiled = e.window("Travel");
    const Entity floating = e.window("Korvix — Documentation");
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
}  // namespace korvix_engine::session
