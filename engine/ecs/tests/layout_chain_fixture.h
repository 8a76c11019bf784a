/*
 * Runs the horizontal layout systems on a small model so a test can check where windows and strips
 * end up after a frame and which components that frame touched. A test makes windows, puts them
 * into a strip, then calls frame, which steps the clock and updates the app once; the probe runs
 * last and rewrites a shared change report. Results are read through small accessors that copy
 * values out of the world. A second fixture builds on the first and starts from two columns that
 * have already been through two frames.
 */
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
#include "engine/ecs/arrange/layout_systems.h"
#include "engine/ecs/arrange/reshuffle_systems.h"
#include "engine/ecs/arrange/whole_strip_layout.h"
#include "engine/ecs/tests/assembled_resources.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::arrange {

inline void PrintTo(const layout::Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const layout::Size& s, std::ostream* os) { *os << s.width << "x" << s.height; }

}  // namespace korvix_engine::arrange

namespace korvix_engine::testing {

using namespace std::chrono_literals;
using testing::ModelBuilder;

// What the chain changed in one frame.
struct FrameChanges {
    std::vector<layout::Entity> layout_positions;
    std::vector<layout::Entity> bounds;
    std::vector<layout::Entity> positions;
    // Counts changes, not entities: a window whose Bounds and Position both changed adds two.
    std::size_t total() const { return layout_positions.size() + bounds.size() + positions.size(); }
};

// The eight systems of the horizontal chain, in their order, in the update phase.
inline void add_horizontal_chain(ecs::App& app) {
    // Chained, so each system sees what the ones before it wrote in the same frame. The probe is
    // ordered after the last of them by its name, so renaming that system or appending another
    // here means changing the probe too.
    app.add_systems(ecs::Phase::Update,
                    ecs::chain(ecs::system("lay_out_whole_strips", arrange::lay_out_whole_strips),
                               ecs::system("layout_sizes_changed", arrange::layout_sizes_changed),
                               ecs::system("layout_strip_changed", arrange::layout_strip_changed),
                               ecs::system("reshuffle_layout_strip", arrange::reshuffle_layout_strip),
                               ecs::system("ensure_visible_in_strip", arrange::ensure_visible_in_strip),
                               ecs::system("keep_focus_in_view", arrange::keep_focus_in_view),
                               ecs::system("position_layout_strips", arrange::position_layout_strips),
                               ecs::system("position_layout_windows", arrange::position_layout_windows)));
}

struct LayoutChain {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    // Refers to the world inside `app`, so `app` has to be declared first and the fixture has to
    // stay where it was built.
    ModelBuilder model{app.world()};
    std::shared_ptr<FrameChanges> changes = std::make_shared<FrameChanges>();
    layout::Entity display;
    layout::Entity application;
    platform::macos::WindowId next_id = 1;

    explicit LayoutChain(config::MainOptions options = {}) {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.insert_resource(config::Config(config::InnerConfig{std::move(options)}));
        insert_assembled_resources(app.world());
        add_horizontal_chain(app);
        app.add_systems(ecs::Phase::Update,
                        ecs::system("probe",
                                    [changes = changes](ecs::Query<layout::Entity, ecs::Changed<model::LayoutPosition>> lp,
                                                        ecs::Query<layout::Entity, ecs::Changed<model::Bounds>> b,
                                                        ecs::Query<layout::Entity, ecs::Changed<model::Position>> p) {
                                        *changes = {};
                                        for (layout::Entity e : lp) changes->layout_positions.push_back(e);
                                        for (layout::Entity e : b) changes->bounds.push_back(e);
                                        for (layout::Entity e : p) changes->positions.push_back(e);
                                    })
                            .after("position_layout_windows"));
        display = model.display(1, layout::Rect{{0, 0}, {1512, 1024}}, true, 24);
        // The constructor ends without an update, so the first frame a test runs is also the first
        // for the chain.
        application = model.application(100);
    }

    ecs::World& world() { return app.world(); }

    // A window with the bundle intake gives it (LayoutPosition still at 0, 0).
    layout::Entity window(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        // Ids run 1, 2, 3 in order of creation. The facts record is dropped here but lives on in
        // the fake window, which shares it.
        layout::Entity w = model.window(application, next_id++, layout::Rect{{x, y}, {x + width, y + height}}).first;
        world().insert(w, model::LayoutPosition{});
        return w;
    }

    // An active strip of the display with its origin at the usable top-left.
    layout::Entity strip(std::vector<layout::StripColumn> columns, layout::Point origin = {0, 24}) {
        // Throws std::invalid_argument if the columns are refused. The builder spawns the strip at
        // a default Position, which the next line replaces with `origin`.
        layout::Entity s = model.strip(display, 7, 0, std::move(columns), true);
        world().insert(s, model::Position{origin.x, origin.y});
        return s;
    }

    void frame() {
        clock->advance(16ms);
        app.update();
    }

    template <class T>
    T get(layout::Entity e) {
        const T* value = world().get<T>(e);
        // A missing component reads as a default-built one, so use `has` where absence must be
        // told from zeroes.
        return value ? *value : T{};
    }
    template <class T>
    bool has(layout::Entity e) {
        return world().has<T>(e);
    }
    layout::Point layout_position(layout::Entity e) {
        auto lp = get<model::LayoutPosition>(e);
        return {lp.x, lp.y};
    }
    layout::Size bounds(layout::Entity e) {
        auto b = get<model::Bounds>(e);
        return {b.width, b.height};
    }
    layout::Point position(layout::Entity e) {
        auto p = get<model::Position>(e);
        return {p.x, p.y};
    }
    std::optional<layout::Point> reposition_target(layout::Entity e) {
        const auto* marker = world().get<model::RepositionMarker>(e);
        // No marker gives no value, which keeps the absence of a requested move apart from a move
        // to (0, 0).
        if (!marker) return std::nullopt;
        return layout::Point{marker->x, marker->y};
    }
};

// Two settled single-window columns, full height, of the given widths, with
// the strip's activation already seen by the chain.
struct TwoColumns {
    LayoutChain chain;
    layout::Entity first;
    layout::Entity second;
    layout::Entity strip;

    TwoColumns(std::int32_t first_width, std::int32_t second_width, config::MainOptions options = {})
        : chain(std::move(options)) {
        // The columns touch: widths 400 and 600 give frames (0, 24) - (400, 1024) and (400, 24) -
        // (1000, 1024).
        first = chain.window(0, 24, first_width, 1000);
        second = chain.window(first_width, 24, second_width, 1000);
        strip = chain.strip({layout::StripColumn::single(first), layout::StripColumn::single(second)});
        chain.frame();
        // The change report now describes this second frame, so what the first one recorded is no
        // longer in it.
        chain.frame();
    }
};

}  // namespace korvix_engine::testing
