#pragma once
// The engine as `run` assembles it on the simulated desktop's default world,
// started until its own intake has taken the displays and windows in.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ecs/app.h"
#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/app_assembly.h"
#include "engine/ecs/service/service_wiring.h"
#include "tests/desktop/engine/desktop_fixture.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/formats/parked_frames.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {

namespace macos = platform::macos;
using model::Entity;
using model::StatusChangeTracker;
using model::Window;

inline layout::Rect rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {{x, y}, {x + w, y + h}};
}

inline macos::Rect sim_rect(const layout::Rect& r) {
    return {{double(r.min.x), double(r.min.y)}, {double(layout::width_of(r)), double(layout::height_of(r))}};
}

// The engine as `run` assembles it on the default world, past start-up: the
// displays, applications and windows are the entities its intake made.
// A second engine may be started on the desktop of a first one that has stopped.
struct EngineOnDesktop {
    std::unique_ptr<DesktopFixture> own_desktop;
    DesktopFixture& desktop;
    std::optional<platform::EventSender> sender;
    std::unique_ptr<ecs::App> app;
    std::filesystem::path parked_file = desktop.folder / "engine-config.parked.json";
    // Every window's frame on the desktop before this engine started.
    std::map<macos::WindowId, layout::Rect> frames_at_start;

    EngineOnDesktop() : EngineOnDesktop(std::make_unique<DesktopFixture>()) {}
    explicit EngineOnDesktop(DesktopFixture& shared) : desktop(shared) { start(); }

private:
    explicit EngineOnDesktop(std::unique_ptr<DesktopFixture> own) : own_desktop(std::move(own)), desktop(*own_desktop) {
        start();
    }
    void start() {
        formats::process_parked_frames().replace({});
        for (const auto& window : desktop.desktop->snapshot().windows)
            frames_at_start[window.id] = desktop.frame_of(window.id);
        schedule::AppInputs inputs = desktop.inputs();
        sender = inputs.sender;
        schedule::AppResult built = schedule::build_app(std::move(inputs));
        if (!built) throw std::runtime_error(built.error().display());
        app = std::move(*built);
        service::ServiceState state = quiet_service_state();
        state.parked_path = parked_file;
        app->insert_resource(std::move(state));
        app->insert_resource(model::StatusChangeTracker{});
        service::add_service_chains(*app);
        for (int i = 0; i < 200 && world().has_resource<model::Initializing>(); ++i) app->update();
        if (world().has_resource<model::Initializing>()) throw std::runtime_error("start-up never finished");
        model::wait_for_position_writes(world());
    }

public:
    ~EngineOnDesktop() { formats::process_parked_frames().replace({}); }

    ecs::World& world() { return app->world(); }
    service::ServiceState& service() { return world().resource_mut<service::ServiceState>().bypass_change_detection(); }

    macos::WindowId id_of(const std::string& title) const { return desktop.id_of(title); }
    layout::Rect frame_of(macos::WindowId id) const { return desktop.frame_of(id); }
    // The entity the engine's intake made for the desktop's window titled `title`.
    Entity window(const std::string& title) {
        const macos::WindowId id = id_of(title);
        for (auto [entity, window] : ecs::Query<Entity, model::Window>(world()))
            if (window.window && window->id() == id) return entity;
        throw std::runtime_error("the engine has no window " + title);
    }
    // Lays the window out where the engine would, through its window interface.
    void place(Entity window, const layout::Rect& frame) {
        manager::WindowApi& api = *world().get_mut<model::Window>(window)->window;
        api.reposition(frame.min.x, frame.min.y);
        api.resize(layout::width_of(frame), layout::height_of(frame));
    }
    // SIGTERM, the parent gone or Quit: an Exit on the channel, and the runner ends.
    int stop() {
        EXPECT_TRUE(sender->send(platform::events::Exit{}));
        return app->run();
    }
};

}  // namespace korvix_engine::testing
