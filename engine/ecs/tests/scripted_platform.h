#pragma once
// What a hand-built engine test needs before its plugins: the frame clock, the
// configuration, a scripted window server, the other resources assembly holds
// and an event pump that hands over the test's pending events in the
// pre-update phase, as the engine's pump does.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/tests/assembled_resources.h"
#include "engine/ecs/tests/config_from_toml.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/platform/event.h"

namespace korvix_engine::testing {

// `pending` must outlive the app; the returned window server is owned by it.
inline FakeWindowManager* install_scripted_platform(ecs::App& app, std::shared_ptr<ecs::ManualClock> clock,
                                                    const std::string& toml,
                                                    std::vector<platform::Event>& pending) {
    app.add_plugin(ecs::MinimalPlugins{std::move(clock), 1});
    app.add_message<platform::Event>();
    app.insert_resource(config_from_toml(toml));
    auto manager = std::make_unique<FakeWindowManager>();
    FakeWindowManager* window_manager = manager.get();
    app.insert_resource(model::WindowManager{std::move(manager)});
    insert_assembled_resources(app.world());
    app.add_systems(ecs::Phase::PreUpdate,
                    ecs::system("pump_events", [&pending](ecs::MessageWriter<platform::Event> events) {
                        for (platform::Event& e : pending) events.write(std::move(e));
                        pending.clear();
                    }));
    return window_manager;
}

}  // namespace korvix_engine::testing
