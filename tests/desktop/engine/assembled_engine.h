#pragma once
// The engine exactly as `run` assembles it (application, service state, status
// tracker, service chains) on an in-process simulated desktop, past start-up:
// the applications and windows of the world are in the model.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ecs/app.h"
#include "ecs/query.h"
#include "ecs/time.h"
#include "engine/ecs/schedule/app_assembly.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/service_wiring.h"
#include "tests/desktop/engine/desktop_fixture.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {

struct AssembledEngine {
    // Ports of the test's own standing between the engine and the desktop.
    using PortsBetween = std::function<std::unique_ptr<platform::macos::Ports>(platform::macos::Ports& desktop)>;

    DesktopFixture desktop;
    std::unique_ptr<platform::macos::Ports> ports_between;  // outlives the engine
    std::unique_ptr<ecs::App> app;

    // `before_start` sets the desktop up once it exists, before the engine starts.
    explicit AssembledEngine(const std::string& toml = "[options]\n",
                             korvix::sim::WorldSpec spec = korvix::sim::default_world(),
                             const PortsBetween& between = {},
                             const std::function<void(korvix::sim::SimDesktop&)>& before_start = {})
        : desktop(std::move(spec)), ports_between(between ? between(*desktop.ports) : nullptr) {
        if (before_start) before_start(*desktop.desktop);
        DesktopFixture::write(desktop.toml, toml);
        schedule::AppResult built =
            schedule::build_app(ports_between ? desktop.inputs(*ports_between) : desktop.inputs());
        if (!built) throw std::runtime_error(built.error().display());
        app = std::move(*built);
        app->insert_resource(quiet_service_state());
        app->insert_resource(model::StatusChangeTracker{});
        service::add_service_chains(*app);
        for (int i = 0; i < 200 && world().has_resource<model::Initializing>(); ++i) app->update();
        EXPECT_FALSE(world().has_resource<model::Initializing>()) << "start-up never finished";
    }
    ecs::World& world() { return app->world(); }
    ecs::Duration elapsed() { return world().resource<ecs::Time>()->elapsed(); }

    // `count` frames, each after `step` of desktop time; the position writes
    // they sent have ended when it returns, so the desktop shows them.
    void frames(int count, ecs::Duration step) {
        for (int i = 0; i < count; ++i) {
            desktop.desktop->advance_time(step);
            app->update();
        }
        model::wait_for_position_writes(world());
    }
    // Frames `step` apart until `span` of engine time has passed (the pump's
    // waits move virtual time too, so a frame may take longer than its step).
    void run_for(ecs::Duration span, ecs::Duration step = std::chrono::milliseconds(16)) {
        const ecs::Duration until = elapsed() + span;
        for (int i = 0; i < 10000 && elapsed() < until; ++i) frames(1, step);
    }

    // The model's entity for the desktop's window `id`, once the engine took it in.
    std::optional<ecs::Entity> entity_of(platform::macos::WindowId id) {
        for (auto [entity, window] : ecs::Query<ecs::Entity, model::Window>(world()))
            if (window->id() == id) return entity;
        return std::nullopt;
    }
    // The model's entity for the desktop's window titled `title`; the window must be in the model.
    ecs::Entity window(const std::string& title) {
        const auto entity = entity_of(desktop.id_of(title));
        if (!entity) throw std::runtime_error("the engine has no window " + title);
        return *entity;
    }
};

}  // namespace korvix_engine::testing
