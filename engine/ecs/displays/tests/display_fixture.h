/*
 * Drives the display systems frame by frame without a real window server. A test scripts what
 * window_manager lists and queues events in pending; frames then advances the manual clock and
 * updates the app, so time passes only when a test asks for it. Two recorders report back: seen
 * gets one entry per update, and measured gets each display asked to measure itself. The
 * constructor registers the systems before it builds the model and runs one update, so tests start
 * from a settled state.
 */
#pragma once
// A hand-built model with the display chain registered as the engine registers
// it, a scripted window server, the orphan search and the component timers:
// display 1 (1728 x 1117, menu bar 37, active) showing Space 10, and display 2
// (1920 x 1080 right of it, menu bar 24) showing Space 20.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/component_timers.h"
#include "engine/ecs/displays/orphaned_strips.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/schedule/run_conditions.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/tests/config_from_toml.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/scripted_platform.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/window_state/window_state_observers.h"

namespace korvix_engine::displays::testing {

using namespace std::chrono_literals;
using model::Entity;
using korvix_engine::testing::frame_of;
namespace macos = platform::macos;
namespace ev = platform::events;

// Pairs a display with the Spaces the server lists on it. A later read takes whatever records are
// in place at that moment, so tests change them before queuing the event.
inline manager::DisplaySpaces display_record(std::uint32_t id, layout::Rect bounds, std::uint32_t menubar,
                                             std::vector<std::uint64_t> spaces) {
    return {model::Display{id, bounds, menubar, std::nullopt, 0}, std::move(spaces)};
}

struct DisplayFixture {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Built from the app's world, so it has to stay declared after app.
    korvix_engine::testing::ModelBuilder model{app.world()};
    // Set in the constructor from the installed platform; tests change its lists and read its
    // counters while the app runs.
    korvix_engine::testing::FakeWindowManager* window_manager = nullptr;
    std::vector<Entity> measured;  // the displays asked to measure themselves again, in order
    // What each frame's update phase saw: SpaceChanged and DisplayChanged messages, strips changed.
    struct Seen {
        int space_changes = 0;
        int display_changes = 0;
        std::vector<Entity> changed_strips;
    };
    std::vector<Seen> seen;
    std::vector<platform::Event> pending;
    Entity first, second, first_strip, second_strip;
    const layout::Rect first_bounds = frame_of(0, 0, 1728, 1117);
    const layout::Rect second_bounds = frame_of(1728, 0, 1920, 1080);

    // The recording lambdas capture this, so a fixture has to stay at the address where it was
    // built.
    explicit DisplayFixture(const std::string& toml = "[options]\n") {
        window_manager = korvix_engine::testing::install_scripted_platform(app, clock, toml, pending);
        app.add_plugin(schedule::DisplayEventsPlugin{});
        // Ordered after the debounce so that, within a frame, the search follows the step that
        // orphans strips. It runs once a second, so a test advances 21 frames of 50 ms to be sure
        // of a run.
        app.add_systems(ecs::Phase::PreUpdate, ecs::system("find_orphaned_workspaces", find_orphaned_workspaces)
                                                   .after("debounce_display_changes")
                                                   .run_if(schedule::every(1s)));
        // Runs every frame, so an orphan timer can run out between two runs of the once-a-second
        // search.
        app.add_systems(ecs::Phase::Update,
                        ecs::system("expire_component_timers", model::expire_component_timers));
        app.add_systems(ecs::Phase::Update,
                        ecs::system("watch", [this](ecs::MessageReader<platform::Event> events,
                                                    ecs::Query<Entity, ecs::Changed<model::LayoutStrip>> strips) {
                            Seen frame;
                            for (const platform::Event& e : events.read()) {
                                // The bool counts as 0 or 1, so these are numbers of messages in
                                // the frame.
                                frame.space_changes += e.is<ev::SpaceChanged>();
                                frame.display_changes += e.is<ev::DisplayChanged>();
                            }
                            for (Entity strip : strips) frame.changed_strips.push_back(strip);
                            seen.push_back(std::move(frame));
                        }));
        app.add_observer("window_unmanaged_trigger", window_state::window_unmanaged_trigger);
        app.add_observer("record_measure",
                         [this](ecs::Trigger<model::DisplayGeometryChanged> t) { measured.push_back(t.target()); });

        first = model.display(1, first_bounds, true, 37);
        second = model.display(2, second_bounds, false, 24);
        first_strip = model.strip(first, 10, 0, {}, true);
        second_strip = model.strip(second, 20, 0, {});
        // Each strip starts at its display's usable corner: the left edge, and the top plus the
        // menu bar, here (0, 37) and (1728, 24).
        world().insert(first_strip, model::Position{0, 37});
        world().insert(second_strip, model::Position{1728, 24});
        // The server starts out agreeing with the model, so a read finds no difference until a
        // test scripts one.
        window_manager->displays = {display_record(1, first_bounds, 37, {10}),
                                    display_record(2, second_bounds, 24, {20})};
        app.update();  // the first frame has no step
    }
    ecs::World& world() { return app.world(); }
    // The clock moves before each update, so a frame sees its own step; at the default step 20
    // frames make one second.
    void frames(int count, ecs::Duration step = 50ms) {
        for (int i = 0; i < count; ++i) {
            clock->advance(step);
            app.update();
        }
    }
    // An event for the next frame's pump.
    void event(platform::Event e) { pending.push_back(std::move(e)); }
    // A display event, then enough frames for the first read and its results.
    void settle_after(platform::Event e) {
        event(std::move(e));
        frames(10);
    }

    std::vector<Entity> display_entities() {
        std::vector<Entity> out;
        for (Entity e : ecs::Query<Entity, ecs::With<model::Display>>(world())) out.push_back(e);
        return out;
    }
    // Looks up by the server's id, since a display plugged back in keeps its id but gets a new
    // entity.
    std::optional<Entity> display_with_id(std::uint32_t id) {
        for (auto [e, display] : ecs::Query<Entity, model::Display>(world()))
            if (display.id == id) return e;
        return std::nullopt;
    }
    // Nullopt means the entity has no parent, which is how tests recognise an orphaned strip.
    std::optional<Entity> parent_of(Entity e) {
        const auto* parent = world().get<ecs::ChildOf>(e);
        return parent ? std::optional(parent->parent) : std::nullopt;
    }
    // The entity must have a Position, as the result is dereferenced directly.
    model::Position position_of(Entity e) { return *world().get<model::Position>(e); }
};

}  // namespace korvix_engine::displays::testing
