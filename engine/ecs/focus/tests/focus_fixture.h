/*
 * Lets a test drive focus step by step. `focus` inserts the marker and its observers run at once,
 * while the repair, centring and pointer systems wait for `frame`, which advances a manual clock
 * and updates the app. Windows are put into a strip with `tiled` or left outside with `window`.
 * Results are read from the world's components, from the recording window server or from the
 * collected focus requests, and DebugLog captures log lines where the outcome alone does not show
 * the reason.
 */
#pragma once
// A hand-built model with the focus observers and systems registered as the
// engine registers them, a recording window server, fake windows of one
// application, and one active 1440 x 900 display with a 25-point menu bar
// holding the active strip of Space 7.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/focus/focus_centring.h"
#include "engine/ecs/focus/focus_observers.h"
#include "engine/ecs/focus/focus_repair.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/tests/config_from_toml.h"
#include "engine/ecs/tests/engine_schedule.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/formats/tests/log_capture.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::focus::tests {

using namespace std::chrono_literals;
using model::Entity;
using testing::frame_of;
using testing::WindowFacts;
namespace macos = platform::macos;

// Debug lines of the engine while it lives, "<level>: <message>".
class DebugLog {
public:
    // `previous_` is declared before `capture_`, so the old level is read before the capture
    // starts, and the destructor body puts it back while the capture still exists.
    DebugLog() : previous_(spdlog::get_level()) { spdlog::set_level(spdlog::level::trace); }
    ~DebugLog() { spdlog::set_level(previous_); }
    // The captured lines that begin with `prefix`.
    std::vector<std::string> starting(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test; the lines keep their order.
        std::vector<std::string> out;
        for (const std::string& line : capture_.lines())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }

private:
    spdlog::level::level_enum previous_;
    testing_support::LogCapture capture_;
};

struct FocusFixture {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Built from the app's world, so `app` has to be declared before it.
    testing::ModelBuilder model{app.world()};
    // Not owned: it points into the WindowManager resource and is valid only while that resource
    // keeps this manager.
    testing::FakeWindowManager* window_manager = nullptr;
    std::vector<model::FocusRequest> focus_requests;
    Entity display, strip, application;

    explicit FocusFixture(const std::string& toml = "[options]\n") {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.insert_resource(testing::config_from_toml(toml));
        auto manager = std::make_unique<testing::FakeWindowManager>();
        // Taken before the move, after which `manager` no longer holds the object.
        window_manager = manager.get();
        app.insert_resource(model::WindowManager{std::move(manager)});
        app.insert_resource(model::CommandTarget{});
        testing::insert_assembled_resources(app.world());
        // A rejection is judged on the frame its time runs out, so the detection must see Timeout
        // and VerifyFocus before the expiry removes them.
        app.add_systems(ecs::Phase::Update,
                        ecs::group(ecs::system("detect_focus_rejection", detect_focus_rejection)
                                       .before("expire_component_timers"),
                                   ecs::system("fix_window_size_on_focus", fix_window_size_on_focus),
                                   ecs::system("expire_component_timers", model::expire_component_timers)));
        // The pointer follows after centring because it aims at the position centring may just
        // have chosen.
        app.add_systems(ecs::Phase::PostUpdate,
                        ecs::group(ecs::system("autocenter_window_on_focus", autocenter_window_on_focus),
                                   ecs::system("mouse_follows_focus", mouse_follows_focus)
                                       .after("autocenter_window_on_focus"),
                                   ecs::system("recover_lost_focus", recover_lost_focus).run_if(schedule::every(1s))));
        app.add_observer("focus_gained_trigger", focus_gained_trigger);
        app.add_observer("maintain_focus_singleton", maintain_focus_singleton);
        app.add_observer("maintain_verify_focus_singleton", maintain_verify_focus_singleton);
        app.add_observer("virtual_strip_activated", virtual_strip_activated);
        // The observer holds `this`, so the fixture must stay where it was constructed.
        app.add_observer("record_focus",
                         [this](ecs::Trigger<model::FocusRequest> t) { focus_requests.push_back(t.event()); });
        display = model.display(1, frame_of(0, 0, 1440, 900), true, 25);
        strip = model.strip(display, 7, 0, {}, true);
        application = model.application(100);
        app.update();  // the first frame has no step
    }

    ecs::World& world() { return app.world(); }
    // The default step is far below the one-second period of recover_lost_focus: it takes a
    // hundred such frames, or one long step, to make that system due.
    void frame(std::chrono::milliseconds step = 10ms) {
        clock->advance(step);
        app.update();
    }
    // Replaces the whole service state with a quiet one that is paused, so earlier changes to that
    // resource are lost.
    void pause() {
        service::ServiceState state = testing::quiet_service_state();
        state.paused = true;
        world().insert_resource(std::move(state));
    }

    // Without `app_entity` the window belongs to the fixture's own application.
    std::pair<Entity, std::shared_ptr<WindowFacts>> window(macos::WindowId id, layout::Rect frame,
                                                           std::optional<Entity> app_entity = {}) {
        return model.window(app_entity.value_or(application), id, frame);
    }
    // A window of its own column at the end of `strip_entity`, placed in it at `frame`.
    std::pair<Entity, std::shared_ptr<WindowFacts>> tiled(macos::WindowId id, layout::Rect frame,
                                                          std::optional<Entity> strip_entity = {}) {
        auto made = window(id, frame);
        layout_strip(strip_entity).append_window(made.first);
        world().insert(made.first, model::LayoutPosition{frame.min.x, frame.min.y});
        return made;
    }
    // The entity must carry a LayoutStrip, as the lookup is dereferenced unchecked; without an
    // argument it is the strip of Space 7.
    model::LayoutStrip& layout_strip(std::optional<Entity> strip_entity = {}) {
        return *world().get_mut<model::LayoutStrip>(strip_entity.value_or(strip));
    }
    testing::FakeApplication& app_of(Entity app_entity) {
        // The cast is unchecked, so the entity must hold an Application made of a FakeApplication.
        return static_cast<testing::FakeApplication&>(*world().get_mut<model::Application>(app_entity)->application);
    }
    // Focus as the lifecycle gives it: the marker, its observers run at once.
    void focus(Entity window) { world().insert(window, model::FocusedMarker{}); }
    // Returns a list and not just the first match, so that a test can tell several focused windows
    // from one.
    std::vector<Entity> focused() {
        std::vector<Entity> out;
        for (Entity e : ecs::Query<Entity, ecs::With<model::FocusedMarker>>(world())) out.push_back(e);
        return out;
    }
    bool has_active_marker(Entity strip_entity) { return world().has<model::ActiveWorkspaceMarker>(strip_entity); }
};

}  // namespace korvix_engine::focus::tests
