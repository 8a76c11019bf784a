#pragma once
// The engine as `run` assembles it on the simulated desktop's default world, with
// the displays spawned and windows taken into the model by hand, the way the
// lifecycle will take them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "ecs/app.h"
#include "engine/ecs/app_assembly.h"
#include "engine/ecs/components.h"
#include "engine/ecs/platform_resources.h"
#include "engine/ecs/resources.h"
#include "engine/ecs/service_wiring.h"
#include "engine/ecs/tests/desktop_fixture.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/manager/window_os.h"
#include "engine/service/parked_frames.h"
#include "engine/service/service_state.h"

namespace korvix_engine::startup::testing {

namespace macos = platform::macos;
using model::Bounds;
using model::Entity;
using model::Position;
using model::StatusChangeTracker;
using model::Window;
using model::WindowManager;

inline layout::Rect rect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    return {{x, y}, {x + w, y + h}};
}

inline macos::Rect sim_rect(const layout::Rect& r) {
    return {{double(r.min.x), double(r.min.y)}, {double(layout::width_of(r)), double(layout::height_of(r))}};
}

// The engine as `run` assembles it on the default world, with the displays and
// some windows taken into the model the way the lifecycle will take them.
// A second engine may be started on the desktop of a first one that has stopped.
struct EngineOnDesktop {
    std::unique_ptr<DesktopFixture> own_desktop;
    DesktopFixture& desktop;
    std::optional<platform::EventSender> sender;
    std::unique_ptr<ecs::App> app;
    std::filesystem::path parked_file = desktop.folder / "engine-config.parked.json";

    EngineOnDesktop() : EngineOnDesktop(std::make_unique<DesktopFixture>()) {}
    explicit EngineOnDesktop(DesktopFixture& shared) : desktop(shared) { start(); }

private:
    explicit EngineOnDesktop(std::unique_ptr<DesktopFixture> own) : own_desktop(std::move(own)), desktop(*own_desktop) {
        start();
    }
    void start() {
        service::process_parked_frames().replace({});
        AppInputs inputs = desktop.inputs();
        sender = inputs.sender;
        AppResult built = build_app(std::move(inputs));
        if (!built) throw std::runtime_error(built.error().display());
        app = std::move(*built);
        service::ServiceState state = quiet_service_state();
        state.parked_path = parked_file;
        app->insert_resource(std::move(state));
        app->insert_resource(StatusChangeTracker{});
        add_service_chains(*app);
        app->update();
        for (auto& [display, spaces] : world().resource<WindowManager>()->api->present_displays())
            world().spawn(display);
    }

public:
    ~EngineOnDesktop() { service::process_parked_frames().replace({}); }

    ecs::World& world() { return app->world(); }
    service::ServiceState& service() { return world().resource_mut<service::ServiceState>().bypass_change_detection(); }

    // The desktop's window titled `title`.
    macos::WindowId id_of(const std::string& title) {
        for (const auto& window : desktop.desktop->snapshot().windows)
            if (window.title == title) return window.id;
        throw std::runtime_error("no window " + title);
    }
    layout::Rect frame_of(macos::WindowId id) {
        const macos::Rect f = desktop.desktop->window(id)->frame;
        return rect(std::int32_t(f.origin.x), std::int32_t(f.origin.y), std::int32_t(f.size.width),
                    std::int32_t(f.size.height));
    }
    // Takes the window into the model; the observer records its frame as it is now.
    Entity manage(macos::WindowId id) {
        const auto sim = desktop.desktop->window(id);
        auto made = manager::windows::WindowOS::new_window(
            *desktop.ports, macos::AxElement{macos::AxElement::Kind::Window, sim->pid, sim->element_id});
        if (!made) throw std::runtime_error(made.error().display());
        return world().spawn(Window{std::move(*made)}, Position{}, Bounds{});
    }
    // Lays the window out where the engine would, through its window interface.
    void place(Entity window, const layout::Rect& frame) {
        manager::WindowApi& api = *world().get_mut<Window>(window)->window;
        api.reposition(frame.min.x, frame.min.y);
        api.resize(layout::width_of(frame), layout::height_of(frame));
    }
    // SIGTERM, the parent gone or Quit: an Exit on the channel, and the runner ends.
    int stop() {
        EXPECT_TRUE(sender->send(platform::events::Exit{}));
        return app->run();
    }
};

}  // namespace korvix_engine::startup::testing
