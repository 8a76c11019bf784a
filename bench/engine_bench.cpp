// One idle frame of the engine's full schedule (every plugin, the service
// chains, the conditions as assembly wires them, bodies still to come as
// no-ops, a window server that answers at once) with 10, 100 and 1,000 windows' worth of entities in the model: each
// window with its application and process, spread over strips of two displays.
// Idle: nothing changed since the previous frame, no event arrives, and the
// clock stands still, so no housekeeping timer fires in the steady state; the
// periodic work is measured apart: one idle second (two frames 501 ms apart,
// with the once-a-second systems) and the session save alone. Beside them, the
// ECS framework's bare frame of a schedule of the same size (no-op systems).
// Prints the cost at 1,000 windows over the cost at 10 (the means with
// --benchmark_repetitions) and the full frame over the bare one.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <stdlib.h>
#include <unistd.h>

#include "ecs/app.h"
#include "ecs/hierarchy.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/fake_windows.h"
#include "engine/platform/event.h"
#include "engine/ecs/service/service_state.h"

namespace {

using namespace korvix_engine;
using namespace korvix_engine::model;
using testing::FakeApplication;
using testing::FakeWindow;
using testing::WindowFacts;

constexpr int kWindowsPerApplication = 4;
constexpr int kColumnsPerStrip = 25;

struct IdleEngine {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;

    explicit IdleEngine(int windows) {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_message<platform::Event>();
        schedule::add_engine_plugins(app);
        service::add_service_chains(app);
        auto [requests, receiver] = service::make_request_channel();
        app.insert_resource(service::ServiceState{std::move(receiver)});
        app.insert_resource(StatusChangeTracker{});
        // A window server that answers at once, so the systems that ask it run as they do for real.
        app.insert_resource(WindowManager{std::make_unique<korvix_engine::testing::FakeWindowManager>()});
        populate(app.world(), windows);
        // Settle: the first frames see everything as new.
        for (int i = 0; i < 3; ++i) frame(std::chrono::milliseconds(501));
    }
    void frame(ecs::Duration step = ecs::Duration::zero()) {
        clock->advance(step);
        app.update();
    }
    std::size_t schedule_size() {
        std::size_t n = 0;
        for (ecs::Phase phase : ecs::frame_phases) n += app.system_order(phase).size();
        return n;
    }

    static void populate(ecs::World& world, int windows) {
        const Entity displays[2] = {world.spawn(Display{1, {{0, 0}, {1728, 1117}}, 37}, ActiveDisplayMarker{}),
                                    world.spawn(Display{2, {{1728, 0}, {3648, 1080}}, 25})};
        Entity application{};
        LayoutStrip strip;
        std::uint64_t space = 1;
        auto flush_strip = [&] {
            if (strip.columns.empty()) return;
            const bool first = space == 1;
            Entity e = world.spawn(std::move(strip), Position{}, ecs::ChildOf{displays[space % 2]});
            if (first) world.insert(e, ActiveWorkspaceMarker{});
            strip = LayoutStrip::for_space(++space);
        };
        strip = LayoutStrip::for_space(space);
        for (int i = 0; i < windows; ++i) {
            if (i % kWindowsPerApplication == 0) {
                Entity process = world.spawn();
                application = world.spawn(Application{std::make_unique<FakeApplication>(
                                              1000 + i, platform::macos::Psn{0, std::uint32_t(i)}, "com.example")},
                                          ecs::ChildOf{process});
            }
            auto facts = std::make_shared<WindowFacts>();
            facts->id = platform::macos::WindowId(i + 1);
            facts->frame = {{i * 10, 40}, {i * 10 + 800, 1000}};
            facts->actual = facts->frame;
            Entity window = world.spawn(Position{i * 10, 40}, Bounds{800, 960}, WidthRatio{0.5}, LayoutPosition{},
                                        Window{std::make_unique<FakeWindow>(facts)}, ecs::ChildOf{application});
            if (i == 0) world.insert(window, FocusedMarker{});
            strip.columns.push_back(layout::StripColumn::single(window));
            if (strip.columns.size() == kColumnsPerStrip) flush_strip();
        }
        flush_strip();
    }
};

void BM_IdleFrame(benchmark::State& state) {
    IdleEngine engine(static_cast<int>(state.range(0)));
    for (auto _ : state) engine.frame();
    state.counters["windows"] = static_cast<double>(state.range(0));
    state.counters["systems"] = static_cast<double>(engine.schedule_size());
}
BENCHMARK(BM_IdleFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One idle second: two frames 501 ms apart, so every timer of a second or less
// fires once (the session save, every five minutes, is measured below).
void BM_IdleSecond(benchmark::State& state) {
    IdleEngine engine(static_cast<int>(state.range(0)));
    auto advanced = std::chrono::milliseconds(3 * 501);  // the settling frames
    for (auto _ : state) {
        for (int i = 0; i < 2; ++i) {
            advanced += std::chrono::milliseconds(501);
            // The frames around a five-minute mark run untimed: one of them saves the session.
            const bool near_save = advanced % std::chrono::minutes(5) < std::chrono::seconds(2) ||
                                   advanced % std::chrono::minutes(5) > std::chrono::seconds(298);
            if (near_save) state.PauseTiming();
            engine.frame(std::chrono::milliseconds(501));
            if (near_save) state.ResumeTiming();
        }
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_IdleSecond)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The frame in which the five-minute session save runs.
void BM_SessionSaveFrame(benchmark::State& state) {
    IdleEngine engine(static_cast<int>(state.range(0)));
    for (auto _ : state) engine.frame(std::chrono::minutes(5));
    state.counters["windows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_SessionSaveFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The ECS framework alone: as many no-op systems in the same phases, no entities.
void BM_BareFrame(benchmark::State& state) {
    IdleEngine engine(10);
    auto clock = std::make_shared<ecs::ManualClock>();
    ecs::App bare;
    bare.add_plugin(ecs::MinimalPlugins{clock, 1});
    std::size_t systems = 0;
    for (ecs::Phase phase : ecs::frame_phases) {
        const std::size_t count = engine.app.system_order(phase).size();
        for (std::size_t i = 0; i < count; ++i)
            bare.add_systems(phase, ecs::system("noop_" + std::to_string(systems++), [] {}));
    }
    for (int i = 0; i < 3; ++i) bare.update();
    for (auto _ : state) bare.update();
    state.counters["systems"] = static_cast<double>(systems);
}
BENCHMARK(BM_BareFrame)->Unit(benchmark::kMicrosecond);

// The console output, and the CPU time of each benchmark for the ratios (wall
// time on a shared machine counts other processes): the mean of its
// repetitions when it has them, else its one run.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args);
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "mean") means_[name] = run.GetAdjustedCPUTime();
            } else {
                auto& [sum, count] = runs_[name];
                sum += run.GetAdjustedCPUTime();
                ++count;
            }
        }
    }
    double at(const std::string& name) const {
        if (auto mean = means_.find(name); mean != means_.end()) return mean->second;
        auto found = runs_.find(name);
        return found == runs_.end() || found->second.second == 0 ? 0 : found->second.first / found->second.second;
    }
    void print_ratio(const char* what, const std::string& large, const std::string& small) const {
        if (at(small) > 0 && at(large) > 0) std::printf("%s: %.2f\n", what, at(large) / at(small));
    }

private:
    std::map<std::string, double> means_;
    std::map<std::string, std::pair<double, int>> runs_;
};

}  // namespace

int main(int argc, char** argv) {
    // The periodic session save must not touch the user's own session file.
    char folder[] = "/tmp/korvix-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    const std::string session = std::string(folder) + "/session.json";
    ::setenv("KORVIX_STATE_PATH", session.c_str(), 1);
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("idle frame, 1000 windows over 10", "BM_IdleFrame/1000", "BM_IdleFrame/10");
    reporter.print_ratio("idle frame at 1000 windows over the bare frame", "BM_IdleFrame/1000", "BM_BareFrame");
    reporter.print_ratio("idle second, 1000 windows over 10", "BM_IdleSecond/1000", "BM_IdleSecond/10");
    reporter.print_ratio("session save frame, 1000 windows over 10", "BM_SessionSaveFrame/1000",
                         "BM_SessionSaveFrame/10");
    benchmark::Shutdown();
    std::remove(session.c_str());
    ::rmdir(folder);
    return 0;
}
