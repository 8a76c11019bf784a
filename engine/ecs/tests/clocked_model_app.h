#pragma once
// An application with the Event queue on a manual clock, a hand-built model and
// one application entity: the bench for systems tested in their own phases.

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/tests/assembled_resources.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/platform/event.h"

namespace korvix_engine::testing {

struct ClockedModelApp {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    ModelBuilder model{app.world()};
    layout::Entity application;

    ClockedModelApp() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_message<platform::Event>();
        insert_assembled_resources(app.world());
        app.insert_resource(config::Config{});  // the defaults, unless a test configures
        application = model.application(100);
    }
    ecs::World& world() { return app.world(); }
    void frame(ecs::Duration step = std::chrono::milliseconds(16)) {
        clock->advance(step);
        app.update();
    }
    void event(platform::Event e) { world().write_message(std::move(e)); }
    // A window of the application with a WidthRatio, as spawned windows have.
    std::pair<layout::Entity, std::shared_ptr<WindowFacts>> window(std::uint32_t id, layout::Rect frame) {
        auto made = model.window(application, id, frame);
        world().insert(made.first, model::WidthRatio{0.5});
        return made;
    }
};

}  // namespace korvix_engine::testing
