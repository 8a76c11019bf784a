/*
 * Gives the dispatcher and system tests a world they can drive without a socket or a real window
 * manager. The constructor inserts the resources first and then spawns the entities, keeping their
 * handles as members for the tests. A test sends JSON arguments through dispatch(), which calls
 * the dispatcher directly on the world, and then reads the outcome from operations(), target(),
 * the window facts or the components. state() and layout_of() edit in place without marking a
 * change, so a test's preparation does not look like work done by the code it checks.
 */
#pragma once
// A small model for the service's actions, built by hand:
//   display 1 (1600 x 1000, menu bar 24, active, showing Space 1)
//   active strip on Space 1:    A (11) | stack of B (12) and C (13) | D (14)
//   strip on Space 2 (hidden):  E (15)
//   floating:                   F (16)
// A has the focus. The configuration file lives in a private folder.

#include <string>
#include <vector>

#include "ecs/messages.h"
#include "ecs/query.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/service/request_dispatch.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/model_fixture.h"
#include "base/json/reader.h"
#include "engine/formats/tests/scratch_folder.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {

using model::Entity;

struct ServiceModel : ModelFixture {
    formats::testing::ScratchFolder folder;
    // Not owned: the WindowManager resource in the world holds the object.
    FakeWindowManager* window_manager = nullptr;
    Entity screen, app, strip, hidden_strip;
    Entity a, b, c, d, e, f;
    std::map<Entity, std::shared_ptr<WindowFacts>> facts;

    ServiceModel() {
        auto manager = std::make_unique<FakeWindowManager>();
        // Taken before the move below, which leaves the unique_ptr empty.
        window_manager = manager.get();
        window_manager->shown_spaces[1] = 1;
        world.insert_resource(model::WindowManager{std::move(manager)});
        world.add_message<platform::Event>();
        world.insert_resource(model::CommandTarget{});
        world.insert_resource(model::Notices{});
        world.insert_resource(config::Config{});

        // The sender ends with the constructor; requests reach the dispatcher through dispatch(),
        // not through this channel.
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState state{std::move(receiver)};
        state.config_path = folder / "engine-config.json";
        state.monitor = std::make_shared<service::StatusMonitor>();
        state.stored_profiles = formats::builtin_profiles();
        world.insert_resource(std::move(state));

        screen = display(1, frame_of(0, 0, 1600, 1000), true);
        app = application(100, "com.example.app");
        // The arranged windows fill the 976 points below the menu bar (1000 - 24). B and C halve
        // them, 488 each, so C starts at 24 + 488 = 512.
        a = add_window(11, frame_of(0, 24, 400, 976));
        b = add_window(12, frame_of(400, 24, 400, 488));
        c = add_window(13, frame_of(400, 512, 400, 488));
        d = add_window(14, frame_of(800, 24, 400, 976));
        e = add_window(15, frame_of(1600, 24, 400, 976));
        f = add_window(16, frame_of(100, 100, 300, 300));
        world.insert(f, model::Unmanaged{model::Unmanaged::Floating});
        strip = ModelBuilder::strip(
            screen, 1, 0,
            {layout::StripColumn::single(a),
             layout::StripColumn::stack({layout::StackEntry::single(b), layout::StackEntry::single(c)}),
             layout::StripColumn::single(d)},
            true);
        hidden_strip = ModelBuilder::strip(screen, 2, 0, {layout::StripColumn::single(e)});
        world.insert(a, model::FocusedMarker{});
    }

    // The window belongs to process 100 and joins no strip; a test that wants it arranged appends
    // it itself.
    Entity add_window(platform::macos::WindowId id, layout::Rect frame) {
        auto [entity, window_facts] = window(app, id, frame);
        facts[entity] = window_facts;
        return entity;
    }

    // A system that reacts to changes does not see edits made through here; a test that needs them
    // seen goes through resource_mut.
    service::ServiceState& state() { return world.resource_mut<service::ServiceState>().bypass_change_detection(); }
    model::LayoutStrip& layout_of(Entity strip_entity) {
        return world.get_mut<model::LayoutStrip>(strip_entity).bypass_change_detection();
    }

    // Arguments that do not parse fail the test, yet the request still goes out with its default
    // arguments.
    korvix::Status dispatch(const std::string& action, const std::string& args = "{}") {
        formats::Request request;
        request.id = "t";
        request.action = action;
        auto value = korvix::json::parse_value(args);
        EXPECT_TRUE(value) << args;
        if (value) request.args = std::move(*value);
        return service::dispatch_request(world, request);
    }

    // The window operations written since the last call.
    std::vector<types::Operation> operations() {
        std::vector<types::Operation> written;
        const auto& queue = *world.resource<ecs::Messages<platform::Event>>();
        for (const platform::Event& event : ecs::MessageReader<platform::Event>(queue, read).read())
            if (const auto* command = event.get_if<platform::events::Command>())
                if (const types::Operation* operation = command->command.window_operation())
                    written.push_back(*operation);
        return written;
    }

    std::optional<Entity> target() { return world.resource<model::CommandTarget>()->window; }

private:
    // Starts at 0, so the first operations() call returns everything sent since the model was
    // built.
    ecs::MessageId read = 0;
};

}  // namespace korvix_engine::testing
