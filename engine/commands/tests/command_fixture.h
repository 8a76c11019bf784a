#pragma once
// A hand-built model for the command handlers: one 1000×1000 display (menu
// bar 0, so its usable area is its frame) and a strip of 100-wide windows,
// with the Event queue, the window server fake and the service's resources.
// Handlers run directly on the world; what they queue is applied at once.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ecs/query.h"
#include "engine/commands/command_handler.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/tests/engine_schedule.h"

namespace korvix_engine::commands::testing {

using korvix_engine::testing::FakeWindowManager;
using layout::StackEntry;
using layout::StripColumn;
using model::Entity;
using types::Command;
using types::Direction;
using types::Operation;

struct CommandFixture : korvix_engine::testing::ModelFixture {
    FakeWindowManager* window_manager = nullptr;
    Entity app;
    Entity display;
    Entity strip;
    std::vector<Entity> windows;  // column order

    // `count` windows of 100×1000 at x = 0, 100, 200 ...; the first is focused.
    explicit CommandFixture(int count = 3) {
        owned_world.add_message<platform::Event>();
        auto manager = std::make_unique<FakeWindowManager>();
        window_manager = manager.get();
        owned_world.insert_resource(model::WindowManager{std::move(manager)});
        owned_world.insert_resource(model::Notices{});
        owned_world.insert_resource(model::CommandTarget{});
        display = this->ModelBuilder::display(1, {{0, 0}, {1000, 1000}}, true, 0);
        app = application(100);
        std::vector<StripColumn> columns;
        for (int i = 0; i < count; ++i) {
            windows.push_back(window(app, 10 + i, {{100 * i, 0}, {100 * i + 100, 1000}}).first);
            columns.push_back(StripColumn::single(windows.back()));
        }
        strip = ModelBuilder::strip(display, 7, 0, std::move(columns), true);
        if (!windows.empty()) owned_world.insert(windows[0], model::FocusedMarker{});
    }

    ecs::World& world() { return owned_world; }
    void send(Command command) { owned_world.write_message(platform::Event(platform::events::Command{std::move(command)})); }
    void send(Operation operation) { send(Command::Window{std::move(operation)}); }
    void focus(Entity window) {
        for (Entity e : ecs::Query<Entity, ecs::With<model::FocusedMarker>>(owned_world)) owned_world.remove<model::FocusedMarker>(e);
        owned_world.insert(window, model::FocusedMarker{});
    }
    void pause(bool paused) {
        if (!owned_world.has_resource<service::ServiceState>())
            owned_world.insert_resource(korvix_engine::testing::quiet_service_state());
        owned_world.resource_mut<service::ServiceState>()->paused = paused;
    }
    const layout::LayoutStrip& layout_strip() { return *owned_world.get<layout::LayoutStrip>(strip); }
    std::vector<std::vector<Entity>> column_windows() {
        std::vector<std::vector<Entity>> out;
        for (const auto& column : layout_strip().columns()) out.push_back(column.windows());
        return out;
    }
    template <class T>
    const T* get(Entity e) { return owned_world.get<T>(e); }
    std::optional<std::string_view> notice() { return owned_world.resource<model::Notices>()->text; }
};

// Sends one command and runs a fresh handler of its kind once; earlier events
// are gone first, so the fresh handler sees only this one.
template <class Body>
void perform(CommandFixture& f, Command command) {
    f.world().update_message_queues();
    f.world().update_message_queues();
    CommandHandler<Body> handler;
    f.send(std::move(command));
    handler(f.world());
}

}  // namespace korvix_engine::commands::testing
