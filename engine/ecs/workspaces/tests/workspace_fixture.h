/*
 * Runs the display and workspace systems against a fake window server under a clock that tests
 * move by hand. A test builds rows and windows, sets what the server will answer, queues events
 * and then calls frames(), which advances the clock and updates the app. Observers copy focus
 * requests, flash texts and requeued events into vectors that the test reads afterwards. Markers
 * inserted straight into the world take effect through observers at once, while queued events wait
 * for a frame.
 */
#pragma once
// A hand-built model with the display and workspace systems registered as the
// engine registers them and a scripted window server: display 1 (1728 x 1117,
// menu bar 37, active). Tests add the strips and windows they need.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/window_state/marker_observers.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/workspaces/workspace_markers.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/tests/config_from_toml.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/scripted_platform.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/model/triggered_events.h"

namespace korvix_engine::workspaces::testing {

using namespace std::chrono_literals;
using model::Entity;
using korvix_engine::testing::frame_of;
using layout::StripColumn;
namespace macos = platform::macos;
namespace ev = platform::events;
namespace ops = types;

// The observers capture this, so a fixture must stay where it was built: a copied or moved one
// would still record into the old object.
struct WorkspaceFixture {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Built from app.world(), so it has to be declared after app.
    korvix_engine::testing::ModelBuilder model{app.world()};
    // Set by install_scripted_platform and not deleted here. Tests change its fields to script the
    // server's answers.
    korvix_engine::testing::FakeWindowManager* window_manager = nullptr;
    // Filled by event() and handed to the scripted platform at construction; tests may queue
    // several events before one frame.
    std::vector<platform::Event> pending;
    // This and the other recording vectors only grow; a test that wants just the later entries
    // clears them itself.
    std::vector<model::FocusRequest> focus_requests;
    std::vector<std::string> flashes;
    std::vector<platform::Event> requeued;
    Entity display, application;
    const layout::Rect bounds = frame_of(0, 0, 1728, 1117);

    // The configuration is TOML text. The default has an empty options table, so a test names just
    // the keys it needs.
    explicit WorkspaceFixture(const std::string& toml = "[options]\n") {
        window_manager = korvix_engine::testing::install_scripted_platform(app, clock, toml, pending);
        app.add_plugin(schedule::DisplayEventsPlugin{});
        app.add_plugin(schedule::WorkspaceEventsPlugin{});
        // Added beside the two plugins. At the default step of 50 ms, the one-second condition on
        // reap_vanished_windows spans 20 frames.
        app.add_systems(ecs::Phase::Update,
                        ecs::group(ecs::system("expire_component_timers", model::expire_component_timers),
                                   ecs::system("reap_vanished_windows", reap_vanished_windows)
                                       .run_if(schedule::every(1s))));
        app.add_observer("record_focus",
                         [this](ecs::Trigger<model::FocusRequest> t) { focus_requests.push_back(t.event()); });
        // The trigger gives just the entity, so the text is looked up through the query.
        app.add_observer("record_flash", [this](ecs::OnAdd<model::FlashMessage> added,
                                                ecs::Query<model::FlashMessage> messages) {
            flashes.push_back(messages.get(added.entity())->text);
        });
        app.add_observer("record_requeue",
                         [this](ecs::Trigger<model::RequeueEvent> t) { requeued.push_back(t.event().event); });

        // The model and the fake server are given the same display, with Space 10 shown, so that
        // they agree before a test changes anything. Change bounds or the menu bar height in both.
        display = model.display(1, bounds, true, 37);
        window_manager->displays = {{model::Display{1, bounds, 37, std::nullopt, 0}, {10}}};
        window_manager->shown_spaces = {{1, 10}};
        application = model.application(100);
        // Run before the test adds anything, so its rows still count as newly added in the first
        // frame it asks for.
        app.update();  // the first frame has no step
    }
    ecs::World& world() { return app.world(); }
    // The clock moves before each update, so a frame already sees its own step. frames(25) covers
    // 25 x 50 ms = 1.25 s, enough to pass a one-second interval.
    void frames(int count = 1, ecs::Duration step = 50ms) {
        for (int i = 0; i < count; ++i) {
            clock->advance(step);
            app.update();
        }
    }
    // Only queues; nothing reacts until frames() is called.
    void event(platform::Event e) { pending.push_back(std::move(e)); }
    void command(types::Operation operation) {
        event(ev::Command{types::Command{types::Command::Window{std::move(operation)}}});
    }

    // A row of Space `space` under the display at `position`, holding `columns`.
    Entity row(std::uint64_t space, std::uint32_t index, std::vector<StripColumn> columns,
               model::Position position = {0, 37}) {
        // No marker is set here, so a new row is neither active nor selected until a test or a
        // system makes it so.
        const Entity e = model.strip(display, space, index, std::move(columns));
        world().insert(e, position);
        return e;
    }
    // A window with its place in a strip: `x` inside the strip, 37 down.
    Entity window(macos::WindowId id, std::int32_t x, std::int32_t width = 600) {
        // The frame is in screen coordinates and LayoutPosition is relative to the strip. With a
        // strip at 0, 37, a window at x = 600 has the frame origin 600, 37 and the layout position
        // 600, 0.
        auto [e, facts] = model.window(application, id, frame_of(x, 37, width, 1000));
        world().insert(e, model::LayoutPosition{x, 0});
        // Keeps the facts shared with the fake window, so a test can change them later, for
        // example to make it stop answering.
        facts_of.emplace_back(e, facts);
        return e;
    }
    // Gives null for an entity that window() did not create; tests dereference the result
    // directly.
    std::shared_ptr<korvix_engine::testing::WindowFacts> facts(Entity window) {
        for (auto& [e, f] : facts_of)
            if (e == window) return f;
        return nullptr;
    }
    void focus(Entity window) { world().insert(window, model::FocusedMarker{}); }
    bool active(Entity strip) { return world().has<model::ActiveWorkspaceMarker>(strip); }
    bool selected(Entity strip) { return world().has<model::SelectedVirtualMarker>(strip); }
    // Dereferences without a check, as position_of does: the entity must be alive and have the
    // component.
    const model::LayoutStrip& strip(Entity e) { return *world().get<model::LayoutStrip>(e); }
    model::Position position_of(Entity e) { return *world().get<model::Position>(e); }
    // The rows come in query order, which need not follow their numbers.
    std::vector<Entity> rows_of(std::uint64_t space) {
        std::vector<Entity> out;
        for (auto [e, s] : ecs::Query<Entity, model::LayoutStrip>(world()))
            if (s.id == space) out.push_back(e);
        return out;
    }

    std::vector<std::pair<Entity, std::shared_ptr<korvix_engine::testing::WindowFacts>>> facts_of;
};

}  // namespace korvix_engine::workspaces::testing
