// The frame loop's pace on the simulated desktop, in virtual time: while a
// strip glides the loop runs at the display's rate (60 to 120 frames a second),
// however many echoes of its own moves the window server sends back, and once
// everything rests it is back at its idle pace within about a second.

#include <gtest/gtest.h>

#include <chrono>

#include "ecs/query.h"
#include "ecs/time.h"
#include "engine/ecs/model/components.h"
#include "tests/desktop/engine/engine_on_desktop.h"

namespace korvix_engine::schedule {
namespace {

using namespace std::chrono_literals;
using namespace model;

struct PacedEngine {
    testing::DesktopFixture desktop;
    std::unique_ptr<testing::EngineOnDesktop> engine;

    PacedEngine() {
        // Slow enough that a long scroll glides for about a second.
        testing::DesktopFixture::write(desktop.toml, "[options]\nanimation_speed = 6.0\n");
        engine = std::make_unique<testing::EngineOnDesktop>(desktop);
    }
    ecs::World& world() { return engine->world(); }
    ecs::Duration now() { return world().resource<ecs::Time>()->elapsed(); }
    bool moving() {
        return !ecs::Query<Entity, ecs::With<RepositionMarker>>(world()).is_empty() ||
               !ecs::Query<Entity, ecs::With<ResizeMarker>>(world()).is_empty();
    }
    // Frames run in `span` of virtual time.
    int frames_over(ecs::Duration span) {
        const ecs::Duration end = now() + span;
        int frames = 0;
        for (; now() < end && frames < 100000; ++frames) engine->app->update();
        return frames;
    }
    Entity active_strip() {
        return *ecs::Query<Entity, ecs::With<LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world()).first();
    }
};

TEST(FramePacing, AGlideRunsAtTheDisplaysPaceAndTheLoopIdlesSoonAfter) {
    PacedEngine e;
    e.frames_over(3s);
    for (int i = 0; i < 10 && e.moving(); ++i) e.frames_over(1s);
    for (auto [entity, marker, position] : ecs::Query<Entity, RepositionMarker, Position>(e.world()))
        ADD_FAILURE() << entity.to_string() << " at " << position.x << "," << position.y << " moving to " << marker.x
                      << "," << marker.y << (e.world().has<Window>(entity) ? " (window)" : "");
    for (auto [entity, marker, bounds] : ecs::Query<Entity, ResizeMarker, Bounds>(e.world()))
        ADD_FAILURE() << entity.to_string() << " sized " << bounds.width << "x" << bounds.height;
    ASSERT_FALSE(e.moving());
    EXPECT_LE(e.frames_over(2s), 6) << "idle: about two frames a second";

    // Scroll the active strip far to the left: its windows follow it on the
    // desktop, and every move they make comes back as an echo.
    const Entity strip = e.active_strip();
    const Position at = *e.world().get<Position>(strip);
    e.world().insert(strip, RepositionMarker{at.x - 1500, at.y});
    e.engine->app->update();  // the frame that starts it (the wait was chosen before)
    const ecs::Duration start = e.now();
    int frames = 0;
    for (; e.moving() && frames < 100000; ++frames) e.engine->app->update();
    const double seconds = std::chrono::duration<double>(e.now() - start).count();
    ASSERT_GT(seconds, 0.3) << "the glide took a while";
    const double rate = frames / seconds;
    EXPECT_GE(rate, 60) << frames << " frames in " << seconds << " s: the display's rate while it glides";
    EXPECT_LE(rate, 120) << frames << " frames in " << seconds << " s: echoes must not ask for frames";
    EXPECT_NE(e.world().get<Position>(strip)->x, at.x);

    e.frames_over(1s);
    EXPECT_LE(e.frames_over(1s), 3) << "back at the idle pace within a second";
}

}  // namespace
}  // namespace korvix_engine::schedule
