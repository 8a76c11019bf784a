#pragma once
// The engine as Korvix runs it, in process on virtual time: the configuration
// Korvix writes by default, rendered as `run` renders it (windows glide, the
// padding and gap are Korvix's), on a simulated desktop, with the socket's
// requests and the keys a person presses.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/json/reader.h"
#include "ecs/app.h"
#include "ecs/query.h"
#include "engine/core/config.h"
#include "engine/core/keyboard_layout.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/position_writes_in_flight.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/app_assembly.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/formats/toml_renderer.h"
#include "engine/service/request_channel.h"
#include "sim/input_script.h"
#include "tests/desktop/engine/desktop_fixture.h"

namespace korvix_engine::testing {

// `config` rendered as `run` renders it for the engine.
inline std::string rendered_configuration(const core::Config& config) {
    config::FixedKeyboardLayoutService us(std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
    auto rendered = formats::render_upstream_config(config, us);
    if (!rendered) throw std::runtime_error(rendered.error().message);
    return *rendered;
}

// The engine as `run` assembles it on `desktop` with `config`, into `app`, past
// start-up; the sending end of the channel its service reads requests from.
inline service::RequestSender start_configured_engine(DesktopFixture& desktop, const core::Config& config,
                                                      std::unique_ptr<ecs::App>& app) {
    DesktopFixture::write(desktop.toml, rendered_configuration(config));
    schedule::AppResult built = schedule::build_app(desktop.inputs());
    if (!built) throw std::runtime_error(built.error().display());
    app = std::move(*built);
    auto [sender, receiver] = service::make_request_channel();
    service::ServiceState state{std::move(receiver)};
    state.configuration = config;
    state.config_path = desktop.folder / "engine-config.json";
    state.monitor = std::make_shared<service::StatusMonitor>();
    app->insert_resource(std::move(state));
    app->insert_resource(model::StatusChangeTracker{});
    service::add_service_chains(*app);
    for (int i = 0; i < 200 && app->world().has_resource<model::Initializing>(); ++i) app->update();
    if (app->world().has_resource<model::Initializing>()) throw std::runtime_error("start-up never finished");
    return std::move(sender);
}

struct ConfiguredEngine {
    DesktopFixture desktop;
    std::unique_ptr<ecs::App> app;
    service::RequestSender requests;  // last: start() fills the members above

    explicit ConfiguredEngine(korvix::sim::WorldSpec world = korvix::sim::default_world(),
                              core::Config config = core::Config::default_config())
        : desktop(std::move(world)), requests(start(config)) {}

    ecs::World& world() { return app->world(); }

    // One frame after `step` of desktop time, as at a display's pace while
    // something moves.
    void frame(std::chrono::milliseconds step = std::chrono::milliseconds(16)) {
        desktop.desktop->advance_time(step);
        app->update();
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) frame();
        model::wait_for_position_writes(world());
    }
    // Whether a window or strip is on its way or a strip scrolls.
    bool moving() {
        return !ecs::Query<ecs::Entity, ecs::With<model::RepositionMarker>>(world()).is_empty() ||
               !ecs::Query<ecs::Entity, ecs::With<model::ResizeMarker>>(world()).is_empty() ||
               !ecs::Query<ecs::Entity, ecs::With<model::Scrolling>>(world()).is_empty();
    }
    // Frames until nothing moves, and a few for the echoes that follow; false
    // when it still moves after `limit` frames.
    bool settle(int limit = 300) {
        frames(3);
        for (int i = 0; i < limit && moving(); ++i) frame();
        frames(5);
        return !moving();
    }

    // A key chord as the desktop's keyboard reads it ("ctrl+alt+h"); the frames
    // after it are the caller's.
    void press(const std::string& chord) {
        auto parsed = korvix::sim::parse_chord(chord);
        ASSERT_TRUE(parsed) << chord;
        for (const auto& event : korvix::sim::key_press(*parsed)) desktop.desktop->inject(event);
        frame();
    }
    // A socket request, answered within the frames that follow it.
    void request(const std::string& action, const std::string& args = "{}") {
        auto parsed = korvix::json::parse_value(args);
        ASSERT_TRUE(parsed) << args;
        auto [reply, answer] = service::make_reply_channel();
        ASSERT_FALSE(requests.try_send(
            service::QueuedRequest{formats::Request{1, "1", action, std::move(*parsed)}, std::move(reply)}));
        for (int i = 0; i < 20; ++i) {
            frame();
            if (auto answered = answer.try_receive().value) {
                ASSERT_TRUE(answered->response.ok) << action << ": " << answered->response.error.value_or("");
                return;
            }
        }
        FAIL() << action << " was not answered";
    }

    platform::macos::WindowId id_of(const std::string& title) const { return desktop.id_of(title); }
    // The window's frame on the desktop.
    layout::Rect shown(const std::string& title) const { return desktop.frame_of(id_of(title)); }
    // The model's entity for the desktop's window titled `title`.
    ecs::Entity window(const std::string& title) {
        const platform::macos::WindowId id = id_of(title);
        for (auto [entity, window] : ecs::Query<ecs::Entity, model::Window>(world()))
            if (window->id() == id) return entity;
        throw std::runtime_error("the engine has no window " + title);
    }
    // Where the model puts the window, less the padding: where the desktop should show it.
    layout::Rect placed(const std::string& title) {
        const ecs::Entity entity = window(title);
        const auto& api = *world().get<model::Window>(entity)->window;
        const model::Position& p = *world().get<model::Position>(entity);
        const model::Bounds& b = *world().get<model::Bounds>(entity);
        const std::int32_t h = api.horizontal_padding(), v = api.vertical_padding();
        return {{p.x + h, p.y + v}, {p.x + b.width - h, p.y + b.height - v}};
    }
    std::optional<ecs::Entity> focused() {
        return ecs::Query<ecs::Entity, ecs::With<model::FocusedMarker>>(world()).first();
    }

private:
    service::RequestSender start(const core::Config& config) {
        service::RequestSender sender = start_configured_engine(desktop, config, app);
        settle();
        return sender;
    }
};

// Frames as text, for messages.
inline std::string frame_text(const layout::Rect& r) {
    return "(" + std::to_string(r.min.x) + ", " + std::to_string(r.min.y) + ", " + std::to_string(layout::width_of(r)) +
           " x " + std::to_string(layout::height_of(r)) + ")";
}

}  // namespace korvix_engine::testing
