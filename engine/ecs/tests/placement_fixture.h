/*
 * Takes windows through the placement systems and records the focus requests and requeued events
 * that come out. A test passes the config text, adds windows, calls frame, then checks the columns
 * of the strip, the components and the two recorded lists. The constructor runs no frame, so the
 * first one a test asks for is the app's first update. The recording observers hold `this` and the
 * builder refers to the app's world, so the fixture has to stay where it was built.
 */
#pragma once
// A model with one active display, its active strip and one application, and
// an application running the placement group (native-tab adoption, defaults,
// positions, rules) in its order. Focus requests and requeued events are
// recorded instead of reaching a desktop.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/window_state/native_tabs.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/tests/config_from_toml.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/intake/window_placement.h"
#include "engine/ecs/intake/window_rules.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {

using namespace std::chrono_literals;
using testing::FakeWindowManager;
using testing::frame_of;
using testing::ModelBuilder;
using testing::WindowFacts;
namespace macos = platform::macos;

struct PlacementFixture {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    ModelBuilder model{app.world()};
    FakeWindowManager* window_manager = nullptr;
    model::Entity display, strip, application;
    std::vector<platform::Event> requeued;
    std::vector<model::FocusRequest> focus_requests;

    // A 1600 x 1000 display with a 25-point menu bar: usable (0, 25) - (1600, 1000).
    explicit PlacementFixture(const std::string& toml = "[options]\n") {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.insert_resource(config_from_toml(toml));
        // The on-screen list stays unreadable unless a test sets it, so native-tab
        // adoption keeps out of the tests that are not about it.
        auto manager = std::make_unique<FakeWindowManager>();
        // A plain pointer for tests to set answers through; the world owns the manager after the
        // move on the next line.
        window_manager = manager.get();
        app.insert_resource(model::WindowManager{std::move(manager)});
        insert_assembled_resources(app.world());
        // Chained, so each system sees what the earlier ones did to a window in the same frame.
        // The run condition covers tab adoption alone; the three systems after it run either way.
        app.add_systems(ecs::Phase::Update,
                        ecs::chain(ecs::system("adopt_tabbed_windows", window_state::adopt_tabbed_windows)
                                       .run_if(schedule::native_tabs_enabled()),
                                   ecs::system("apply_window_defaults", intake::apply_window_defaults),
                                   ecs::system("apply_window_positions", intake::apply_window_positions),
                                   ecs::system("apply_window_rules", intake::ApplyWindowRules{})));
        app.add_observer("record_requeue",
                         [this](ecs::Trigger<model::RequeueEvent> t) { requeued.push_back(t.event().event); });
        app.add_observer("record_focus",
                         [this](ecs::Trigger<model::FocusRequest> t) { focus_requests.push_back(t.event()); });
        display = model.display(1, frame_of(0, 0, 1600, 1000), true, 25);
        strip = model.strip(display, 7, 0, {}, true);
        application = model.application(100);
    }

    ecs::World& world() { return app.world(); }
    void frame() {
        clock->advance(10ms);
        app.update();
    }
    std::pair<model::Entity, std::shared_ptr<WindowFacts>> window(macos::WindowId id, layout::Rect frame,
                                                                   std::optional<model::Entity> app_entity = {}) {
        // `app_entity` lets a test give the window to a second application; by default it belongs
        // to the fixture's own.
        return model.window(app_entity.value_or(application), id, frame);
    }
    std::vector<model::Entity> columns() {
        std::vector<model::Entity> heads;
        // Lists one head per column, so further windows in a column do not show. Each column must
        // have a head, as it is dereferenced without a check.
        for (const auto& column : world().get<model::LayoutStrip>(strip)->columns()) heads.push_back(*column.head());
        return heads;
    }
    service::ServiceState& service() {
        // Lets a test edit the state without the edit itself counting as a change to the resource.
        return world().resource_mut<service::ServiceState>().bypass_change_detection();
    }
    std::vector<macos::WindowId> focused_ids() const {
        std::vector<macos::WindowId> ids;
        // Reads the requeued events, not `focus_requests`, and skips events of other kinds.
        // Repeats are kept, in the order they came.
        for (const auto& event : requeued)
            if (const auto* focus = event.get_if<platform::events::WindowFocused>()) ids.push_back(focus->window_id);
        return ids;
    }
};

}  // namespace korvix_engine::testing
