/*
 * Feeds events and triggers to the window-state code and lets a test look at the outcome in the
 * model, in the fake window manager and in the list of focus requests. The constructor builds
 * everything in one go and runs one update, so a test starts from an app past its first frame.
 * From there it sends an event, calls frame so the systems read it, and then inspects the strip,
 * the requests or the queue. An observer and the model builder point back into the fixture, so it
 * has to stay where it was built.
 */
#pragma once
// A hand-built model with the window-state, marker and system-event observers
// and systems registered as the engine registers them, a recording window
// server, and one active 1920 x 1080 display without a menu bar (usable area
// (0, 0) - (1920, 1080)) holding the active strip of Space 7.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/window_state/marker_observers.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/window_state/system_event_triggers.h"
#include "engine/ecs/tests/config_from_toml.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/window_state/window_state_observers.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::testing {

using namespace std::chrono_literals;
using model::Entity;
using testing::frame_of;
using testing::ModelBuilder;
using testing::WindowFacts;
namespace macos = platform::macos;
namespace ev = platform::events;

struct ObserverFixture {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    ModelBuilder model{app.world()};
    testing::FakeWindowManager* window_manager = nullptr;
    std::vector<model::FocusRequest> focus_requests;
    Entity display, strip, application;

    explicit ObserverFixture(const std::string& toml = "[options]\n") {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_message<platform::Event>();
        app.insert_resource(config_from_toml(toml));
        auto manager = std::make_unique<testing::FakeWindowManager>();
        // Taken before the move, since the unique_ptr is empty afterwards. The world owns the
        // manager from then on, so this pointer lasts only as long as that manager stays in the
        // WindowManager resource.
        window_manager = manager.get();
        app.insert_resource(model::WindowManager{std::move(manager)});
        insert_assembled_resources(app.world());
        app.add_systems(ecs::Phase::Update,
                        ecs::group(ecs::system("mission_control_trigger", window_state::mission_control_trigger),
                                   ecs::system("window_destroyed_trigger", window_state::window_destroyed_trigger),
                                   ecs::system("window_title_changed_trigger", window_state::window_title_changed_trigger),
                                   ecs::system("config_watch_trigger", window_state::config_watch_trigger),
                                   ecs::system("theme_changed_trigger", window_state::theme_changed_trigger),
                                   ecs::system("window_visibility_trigger", window_state::window_visibility_trigger)));
        app.add_observer("window_unmanaged_trigger", window_state::window_unmanaged_trigger);
        app.add_observer("window_managed_trigger", window_state::window_managed_trigger);
        app.add_observer("window_minimized_trigger", window_state::window_minimized_trigger);
        app.add_observer("requeue_event_trigger", window_state::forward_event_trigger);
        app.add_observer("remove_despawned_window", window_state::remove_despawned_window);
        app.add_observer("focus_lost_trigger", window_state::dim_unfocused_window);
        app.add_observer("window_added_trigger", window_state::requeue_stray_focus);
        app.add_observer("focus_request_trigger", window_state::focus_window_trigger);
        app.add_observer("raise_floating_windows_trigger", window_state::raise_window_trigger);
        app.add_observer("refresh_display_geometry_trigger", window_state::refresh_display_insets);
        // Requests are added in the order they are triggered and the fixture does not clear them;
        // a test that wants only later ones empties `focus_requests` itself.
        app.add_observer("record_focus",
                         [this](ecs::Trigger<model::FocusRequest> t) { focus_requests.push_back(t.event()); });
        display = model.display(1, frame_of(0, 0, 1920, 1080), true, 0);
        // The strip becomes a child of the display, so the display is spawned first. It starts
        // with no columns; `tiled` adds them.
        strip = model.strip(display, 7, 0, {}, true);
        application = model.application(100);
        app.update();  // the first frame has no step
    }

    ecs::World& world() { return app.world(); }
    void send(platform::Event event) {
        // Queues the event without marking the queue resource as changed. The systems get to read
        // it in the next frame.
        world().resource_mut<ecs::Messages<platform::Event>>().bypass_change_detection().write(std::move(event));
    }
    void frame() {
        clock->advance(10ms);
        app.update();
    }
    // Window management paused, as the service's toggle leaves it.
    void pause() {
        // Builds a fresh state rather than editing the one in the world, so what a test wrote into
        // ServiceState before this call is not carried over.
        service::ServiceState state = testing::quiet_service_state();
        state.paused = true;
        world().insert_resource(std::move(state));
    }

    std::pair<Entity, std::shared_ptr<WindowFacts>> window(macos::WindowId id, layout::Rect frame) {
        return model.window(application, id, frame);
    }
    // A window of its own column at the end of `strip_entity`.
    std::pair<Entity, std::shared_ptr<WindowFacts>> tiled(macos::WindowId id, layout::Rect frame,
                                                          std::optional<Entity> strip_entity = {}) {
        auto made = window(id, frame);
        layout_strip(strip_entity.value_or(strip)).append_window(made.first);
        return made;
    }
    model::LayoutStrip& layout_strip(std::optional<Entity> strip_entity = {}) {
        // The entity must carry a LayoutStrip: the pointer is dereferenced without a check.
        return *world().get_mut<model::LayoutStrip>(strip_entity.value_or(strip));
    }
    std::vector<Entity> heads(std::optional<Entity> strip_entity = {}) {
        return layout_strip(strip_entity).column_heads();
    }
    std::vector<Entity> focused_windows() const {
        std::vector<Entity> windows;
        // Repeated requests for one window stay in the list, so a test can count them as well as
        // check their order.
        for (const auto& request : focus_requests) windows.push_back(request.window);
        return windows;
    }
    // The events waiting on the Event queue, as a later reader would see them.
    std::vector<platform::Event> queued_events() {
        std::vector<platform::Event> events;
        const auto& queue = *world().resource<ecs::Messages<platform::Event>>();
        // Walks the ids from begin up to but not including end, with no reader involved, so
        // looking here takes no event away from a system. Events the test sent itself are listed
        // too while the queue still holds them.
        for (auto id = queue.begin_id(); id < queue.end_id(); ++id) events.push_back(queue.at(id));
        return events;
    }
};

}  // namespace korvix_engine::testing
