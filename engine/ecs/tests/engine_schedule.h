#pragma once
// The engine's schedule as assembly builds it, without the platform: frame
// clock on a manual clock, the Event queue, the resources that need no
// platform, the nine plugins and the service chains that `run` adds.

#include <memory>

#include "ecs/app.h"
#include "engine/commands/handlers.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/ecs/tests/assembled_resources.h"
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
        insert_assembled_resources(app.world());
    }
    ecs::World& world() { return app.world(); }
};

}  // namespace korvix_engine::testing
