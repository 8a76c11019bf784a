#pragma once
// The horizontal layout chain on a hand-built model: one display whose usable
// rectangle is x 0 … 1,512 and y 24 … 1,024 (1,000 points tall), one
// application, strips of windows, the six chain systems in their order and a
// probe after them that counts what the chain changed in the frame.

#include <chrono>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/core/option_handle.h"
#include "engine/core/option_model.h"
#include "engine/ecs/layout_systems.h"
#include "engine/ecs/reshuffle_systems.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/service/service_state.h"

namespace korvix_engine::layout {

inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

}  // namespace korvix_engine::layout

namespace korvix_engine::layout::testing {

using namespace std::chrono_literals;
using model::testing::ModelBuilder;

// What the chain changed in one frame.
struct FrameChanges {
    std::vector<Entity> layout_positions;
    std::vector<Entity> bounds;
    std::vector<Entity> positions;
    std::size_t total() const { return layout_positions.size() + bounds.size() + positions.size(); }
};

// The six systems of the horizontal chain, in their order, in the update phase.
inline void add_horizontal_chain(ecs::App& app) {
    app.add_systems(ecs::Phase::Update,
                    ecs::chain(ecs::system("layout_sizes_changed", layout_sizes_changed),
                               ecs::system("layout_strip_changed", layout_strip_changed),
                               ecs::system("reshuffle_layout_strip", reshuffle_layout_strip),
                               ecs::system("ensure_visible_in_strip", ensure_visible_in_strip),
                               ecs::system("position_layout_strips", position_layout_strips),
                               ecs::system("position_layout_windows", position_layout_windows)));
}

struct LayoutChain {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    ModelBuilder model{app.world()};
    std::shared_ptr<FrameChanges> changes = std::make_shared<FrameChanges>();
    Entity display;
    Entity application;
    platform::macos::WindowId next_id = 1;

    explicit LayoutChain(config::MainOptions options = {}) {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.insert_resource(config::Config(config::InnerConfig{std::move(options)}));
        add_horizontal_chain(app);
        app.add_systems(ecs::Phase::Update,
                        ecs::system("probe",
                                    [changes = changes](ecs::Query<Entity, ecs::Changed<model::LayoutPosition>> lp,
                                                        ecs::Query<Entity, ecs::Changed<model::Bounds>> b,
                                                        ecs::Query<Entity, ecs::Changed<model::Position>> p) {
                                        *changes = {};
                                        for (Entity e : lp) changes->layout_positions.push_back(e);
                                        for (Entity e : b) changes->bounds.push_back(e);
                                        for (Entity e : p) changes->positions.push_back(e);
                                    })
                            .after("position_layout_windows"));
        display = model.display(1, Rect{{0, 0}, {1512, 1024}}, true, 24);
        application = model.application(100);
    }

    ecs::World& world() { return app.world(); }

    // A window with the bundle intake gives it (LayoutPosition still at 0, 0).
    Entity window(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        Entity w = model.window(application, next_id++, Rect{{x, y}, {x + width, y + height}}).first;
        world().insert(w, model::LayoutPosition{});
        return w;
    }

    // An active strip of the display with its origin at the usable top-left.
    Entity strip(std::vector<StripColumn> columns, Point origin = {0, 24}) {
        Entity s = model.strip(display, 7, 0, std::move(columns), true);
        world().insert(s, model::Position{origin.x, origin.y});
        return s;
    }

    void frame() {
        clock->advance(16ms);
        app.update();
    }

    template <class T>
    T get(Entity e) {
        const T* value = world().get<T>(e);
        return value ? *value : T{};
    }
    template <class T>
    bool has(Entity e) {
        return world().has<T>(e);
    }
    Point layout_position(Entity e) {
        auto lp = get<model::LayoutPosition>(e);
        return {lp.x, lp.y};
    }
    Size bounds(Entity e) {
        auto b = get<model::Bounds>(e);
        return {b.width, b.height};
    }
    Point position(Entity e) {
        auto p = get<model::Position>(e);
        return {p.x, p.y};
    }
    std::optional<Point> reposition_target(Entity e) {
        const auto* marker = world().get<model::RepositionMarker>(e);
        if (!marker) return std::nullopt;
        return Point{marker->x, marker->y};
    }
};

// Two settled single-window columns, full height, of the given widths, with
// the strip's activation already seen by the chain.
struct TwoColumns {
    LayoutChain chain;
    Entity first;
    Entity second;
    Entity strip;

    TwoColumns(std::int32_t first_width, std::int32_t second_width, config::MainOptions options = {})
        : chain(std::move(options)) {
        first = chain.window(0, 24, first_width, 1000);
        second = chain.window(first_width, 24, second_width, 1000);
        strip = chain.strip({StripColumn::single(first), StripColumn::single(second)});
        chain.frame();
        chain.frame();
    }
};

}  // namespace korvix_engine::layout::testing
