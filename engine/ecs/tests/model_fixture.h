#pragma once
// A small model built by hand: displays, applications with windows (fake window
// interfaces), and strips of columns.

#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/tests/fake_windows.h"

namespace korvix_engine::testing {

// Builds on any world (an application's, for schedule tests).
struct ModelBuilder {
    ecs::World& world;

    layout::Entity display(std::uint32_t id, layout::Rect bounds, bool active = false, std::uint32_t menubar = 24,
                   std::uint32_t notch = 0) {
        model::Entity e = world.spawn(model::Display{id, bounds, menubar, std::nullopt, notch});
        if (active) world.insert(e, model::ActiveDisplayMarker{});
        return e;
    }

    layout::Entity application(macos::Pid pid, std::optional<std::string> bundle = "com.example.app") {
        return world.spawn(model::Application{std::make_unique<FakeApplication>(pid, macos::Psn{0, std::uint32_t(pid)},
                                                                         std::move(bundle))});
    }

    // A window of `app` at `frame`, its Bounds and Position taken from it.
    std::pair<layout::Entity, std::shared_ptr<WindowFacts>> window(model::Entity app, macos::WindowId id, Frame frame) {
        auto facts = std::make_shared<WindowFacts>();
        facts->id = id;
        facts->frame = frame;
        facts->actual = frame;
        model::Entity e = world.spawn(model::Position{frame.min.x, frame.min.y},
                               model::Bounds{layout::width_of(frame), layout::height_of(frame)},
                               model::Window{std::make_unique<FakeWindow>(facts)}, ecs::ChildOf{app});
        return {e, facts};
    }

    layout::Entity strip(std::optional<model::Entity> display, std::uint64_t space, std::uint32_t virtual_index,
                 std::vector<layout::StripColumn> columns, bool active = false) {
        layout::LayoutStrip strip = layout::LayoutStrip::for_space(space, virtual_index);
        // Benchmarks use this builder too, so a refused strip throws instead of failing a test.
        if (auto built = strip.replace_columns(std::move(columns)); !built)
            throw std::invalid_argument(built.error().message());
        model::Entity e = world.spawn(std::move(strip), model::Position{});
        if (display) world.insert(e, ecs::ChildOf{*display});
        if (active) world.insert(e, model::ActiveWorkspaceMarker{});
        return e;
    }
};

struct OwnedWorld {
    ecs::World owned_world;
};

// A model of its own.
struct ModelFixture : OwnedWorld, ModelBuilder {
    ModelFixture() : ModelBuilder{owned_world} {}
};

}  // namespace korvix_engine::testing
