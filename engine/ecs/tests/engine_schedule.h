#pragma once
// The engine's schedule as assembly builds it, without the platform: frame
// clock on a manual clock, the Event queue, the start-up resources, the nine
// plugins and the service chains that `run` adds.

#include <memory>

#include "ecs/app.h"
#include "engine/commands/handlers.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {

struct EngineSchedule {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;

    EngineSchedule() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_message<platform::Event>();
        app.insert_resource(model::Initializing{});
        schedule::add_engine_plugins(app, commands::command_handlers);
        service::add_service_chains(app);
    }
    ecs::World& world() { return app.world(); }
};

// A ServiceState as `run` inserts it, with nothing queued.
inline service::ServiceState quiet_service_state() {
    auto [sender, receiver] = service::make_request_channel();
    service::ServiceState state{std::move(receiver)};
    state.monitor = std::make_shared<service::StatusMonitor>();
    return state;
}

}  // namespace korvix_engine::testing
