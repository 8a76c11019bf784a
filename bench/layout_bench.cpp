// Cost of laying out one strip (geometry, screen placement of every window and
// the reshuffle target for the focused one) and of one scroll physics step,
// at 10, 100 and 1,000 windows.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/layout/layout_strip.h"
#include "engine/layout/neighbours.h"
#include "engine/layout/reshuffle.h"
#include "engine/layout/scroll_physics.h"
#include "engine/layout/strip_geometry.h"
#include "engine/layout/strip_positioning.h"

namespace {

using namespace korvix_engine::layout;
using korvix_engine::core::CenterMode;

const Rect kUsable{{0, 25}, {1512, 945}};

// A strip of n windows: mostly single columns, every fifth column a two-row stack.
struct StripScene {
    LayoutStrip strip;
    std::vector<Size> sizes;           // by entity index, as component storage holds them
    // Rewritten on each pass of BM_PlaceStrip, which then reads them back for the far edge and the
    // focused window.
    std::vector<Point> layout_positions;

    // Window i gets entity index i, so a lookup by index lands in its own slot of both vectors.
    // Widths cycle through 400 to 1000 and heights through 300 to 500: window 4 is 800 by 400.
    explicit StripScene(std::uint32_t n) : sizes(n), layout_positions(n) {
        for (std::uint32_t i = 0; i < n; ++i) {
            sizes[i] = {400 + static_cast<std::int32_t>(i % 7) * 100, 300 + static_cast<std::int32_t>(i % 3) * 100};
            const Entity w{i, 0};
            // Windows 4, 9, 14 and so on join the column before them, so ten windows make eight
            // columns. The window is appended first because merging moves one that is already in
            // the strip.
            if (i % 5 == 4 && !strip.columns().empty()) {
                strip.append_window(w);
                (void)strip.merge_into_previous(w);
            } else {
                strip.append_window(w);
            }
        }
    }
};

void BM_PlaceStrip(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    StripScene scene(n);
    // These lookups read the scene by reference and always have an answer. span_of depends on
    // layout_positions, so it gives this pass's spans only once the placement loop has run.
    auto size_of = [&](Entity w) -> std::optional<Size> { return scene.sizes[w.index]; };
    auto extent_of = [&](Entity w) -> std::optional<std::int32_t> { return scene.sizes[w.index].width; };
    auto span_of = [&](Entity w) -> std::optional<AxisSpan> {
        return AxisSpan{scene.layout_positions[w.index].x, scene.sizes[w.index].width};
    };
    const Point strip_position{-3000, 25};
    const Entity focused{n / 2, 0};
    PositioningOptions options;
    for (auto _ : state) {
        // Geometry: strip-relative rectangles.
        const auto placements = relative_positions(scene.strip, height_of(kUsable), true, size_of);
        // Positioning: where each window goes on screen.
        for (const Placement& p : placements) {
            // Stored before the reshuffle part below, which takes both the focused window's
            // position and the strip's far edge from here.
            scene.layout_positions[p.window.index] = p.layout_position();
            WindowPlacementInput in{p.layout_position(), p.bounds(), strip_position, kUsable, 0,
                                    false, false, false, Point{}};
            benchmark::DoNotOptimize(place_window(in, options));
        }
        // Reshuffle target for the focused window.
        const auto extents = column_widths(scene.strip, extent_of);
        const Point lp = scene.layout_positions[focused.index];
        ReshuffleInput in;
        in.usable = kUsable;
        // Turns a strip-relative x into a screen x: with the strip at -3000, a window laid out at
        // 3200 starts at 200.
        in.window_origin = {strip_position.x + lp.x, 25};
        in.window_size = scene.sizes[focused.index];
        in.layout_position = lp;
        in.strip_position = strip_position;
        in.strip_offset = strip_position;
        in.far_edge = strip_far_edge(scene.strip, span_of);
        in.column_extents = extents;
        benchmark::DoNotOptimize(reshuffle_target(in, ReshuffleOptions{CenterMode::Never, false, 0.1, 5}));
    }
    state.SetComplexityN(n);
    // The rate is windows times passes over time, and inverting it gives seconds per window: 1,000
    // windows in 50 microseconds a pass come to 5e-8, which the console prints as 50n.
    state.counters["per_window_ns"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaceStrip)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_PhysicsStep(benchmark::State& state) {
    const auto columns = static_cast<std::int32_t>(state.range(0));
    std::vector<AxisSpan> heads;
    // Columns touch without gaps: ten of them start at 0, 700 and so on up to 6300, and end at
    // 7000, the last edge given to the frame below. The calls to front() and back() need at least
    // one column.
    for (std::int32_t i = 0; i < columns; ++i) heads.push_back({i * 700, 700});
    const AxisBounds usable{0, 1512};
    const auto range = viewport_range(false, usable, heads.back(), heads.front().origin);
    ScrollPhysicsFrame frame{1.0 / 60.0, 4.0, false, -1,
                             SnapPullInput{CenterMode::Always, usable, 0, heads, heads.back().origin + 700}, range};
    ScrollPhysicsState scroll;
    for (auto _ : state) {
        // The step changes the state it is given, so motion and position are set again on every
        // pass; otherwise each pass would continue from the last one and time a different stage of
        // the coasting.
        scroll.motion = {0.3, -1000.0, false};  // a slow coasting strip: every stage acts
        scroll.position = -1000;
        step_scroll_physics(scroll, frame);
        benchmark::DoNotOptimize(scroll);
    }
    state.SetComplexityN(columns);
}
BENCHMARK(BM_PhysicsStep)->Arg(10)->Arg(100)->Arg(1000)->Complexity(benchmark::oN);

void BM_SpringStep(benchmark::State& state) {
    // No column heads are filled in and the benchmark takes no size, so this times the spring case
    // apart from the strip's length.
    ScrollPhysicsFrame frame;
    frame.dt = 1.0 / 60.0;
    frame.range = ViewportRange{-100000, 0};
    ScrollPhysicsState scroll;
    for (auto _ : state) {
        // Put back on every pass, so each step starts with the same spring whatever the previous
        // step did to it.
        scroll.spring = SpringSnap{-700, -2000, 3000, false};
        step_scroll_physics(scroll, frame);
        benchmark::DoNotOptimize(scroll);
    }
}
BENCHMARK(BM_SpringStep);

}  // namespace

BENCHMARK_MAIN();
