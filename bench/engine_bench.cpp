// One idle frame of the engine's full schedule (every plugin, the service
// chains, the conditions as assembly wires them, bodies still to come as
// no-ops, a window server that answers at once) with 10, 100 and 1,000 windows' worth of entities in the model: each
// window with its application and process, spread over strips of two displays.
// Idle: nothing changed since the previous frame, no event arrives, and the
// clock stands still, so no housekeeping timer fires in the steady state; the
// periodic work is measured apart: one idle second (two frames 501 ms apart,
// with the once-a-second systems) and the session save alone; a swipe frame with
// every window in the swiped strip. Beside them, the ECS framework's bare frame
// of a schedule of the same size (no-op systems). Prints the cost at 1,000
// windows over the cost at 10 (the means with --benchmark_repetitions) and the
// full frame over the bare one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

#include "base/heap_tuning.h"
#include "ecs/app.h"
#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/commands/handlers.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/schedule/schedule_plugins.h"
#include "engine/ecs/service/service_wiring.h"
#include "engine/ecs/tests/assembled_resources.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "engine/ecs/tests/fake_windows.h"
#include "engine/platform/event.h"
#include "engine/platform/keybinding_lookup.h"
#include "engine/core/config.h"
#include "engine/core/keyboard_layout.h"
#include "engine/formats/config_toml_reader.h"
#include "engine/formats/toml_renderer.h"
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

    // columns_per_strip: how many windows share a strip (the real engine keeps a Space's windows in one).
    explicit IdleEngine(int windows, int columns_per_strip = kColumnsPerStrip) {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.add_message<platform::Event>();
        app.insert_resource(config::Config{});  // the engine holds its configuration from the first frame
        schedule::add_engine_plugins(app, commands::command_handlers);
        service::add_service_chains(app);
        auto [requests, receiver] = service::make_request_channel();
        app.insert_resource(service::ServiceState{std::move(receiver)});
        app.insert_resource(StatusChangeTracker{});
        // A window server that answers at once, so the systems that ask it run as they do for real.
        app.insert_resource(WindowManager{std::make_unique<korvix_engine::testing::FakeWindowManager>()});
        // The rest of what assembly always holds, so every system runs as in the engine.
        korvix_engine::testing::insert_assembled_resources(app.world());
        window_facts = populate(app.world(), windows, columns_per_strip);
        first_window = window_facts.front();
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

    // The facts of every window, and of the first (focused) one.
    std::vector<std::shared_ptr<WindowFacts>> window_facts;
    std::shared_ptr<WindowFacts> first_window;

    // Every reposition and resize sent to a window so far.
    std::size_t frames_sent() const {
        std::size_t sent = 0;
        for (const auto& facts : window_facts) sent += facts->repositions.size();
        return sent;
    }

    static std::vector<std::shared_ptr<WindowFacts>> populate(ecs::World& world, int windows, int columns_per_strip) {
        const Entity displays[2] = {world.spawn(Display{1, {{0, 0}, {1728, 1117}}, 37}, ActiveDisplayMarker{}),
                                    world.spawn(Display{2, {{1728, 0}, {3648, 1080}}, 25})};
        Entity application{};
        std::vector<std::shared_ptr<WindowFacts>> all;
        LayoutStrip strip;
        std::uint64_t space = 1;
        auto flush_strip = [&] {
            if (strip.columns().empty()) return;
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
            all.push_back(facts);
            strip.append_window(window);
            if (strip.column_count() == std::size_t(columns_per_strip)) flush_strip();
        }
        flush_strip();
        return all;
    }
};

void BM_IdleFrame(benchmark::State& state) {
    IdleEngine engine(static_cast<int>(state.range(0)));
    for (auto _ : state) engine.frame();
    state.counters["windows"] = static_cast<double>(state.range(0));
    state.counters["systems"] = static_cast<double>(engine.schedule_size());
    // How many systems an idle frame still runs (the rest had nothing new to read).
    state.counters["ran"] = static_cast<double>(engine.app.systems_run_last_frame().size());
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

// One frame of a three-finger swipe over the active strip when it holds every
// window (one Space), 800-point columns on a 1,728-point display: the gesture
// moves the strip, the windows are placed again and the moved ones are sent
// their frames. The swipe turns every 60 frames so the strip stays in range.
// "sent" counts the frames sent to windows per swipe frame.
// Apart, so a profiler can single out the swipe frames (callgrind --toggle-collect='*swipe_frame*').
[[gnu::noinline]] void swipe_frame(IdleEngine& engine, double delta) {
    engine.app.world().write_message(platform::Event(platform::events::Swipe{delta, 3}));
    engine.frame(std::chrono::milliseconds(16));
}

void BM_SwipeFrame(benchmark::State& state) {
    const int windows = static_cast<int>(state.range(0));
    IdleEngine engine(windows, windows);
    config::InnerConfig inner;
    config::SwipeOptions swipe;
    swipe.gesture = config::GestureOptions{3, std::nullopt, std::nullopt};
    inner.swipe = swipe;
    engine.app.world().insert_resource(config::Config(std::move(inner)));
    engine.app.world().write_message(platform::Event(platform::events::TouchpadDown{}));
    for (int i = 0; i < 3; ++i) engine.frame(std::chrono::milliseconds(16));
    const std::size_t sent_before = engine.frames_sent();
    std::int64_t frames = 0;
    for (auto _ : state) {
        swipe_frame(engine, (frames / 60) % 2 == 0 ? 0.004 : -0.004);
        ++frames;
    }
    const auto* strip = ecs::Query<Position, ecs::With<ActiveWorkspaceMarker>>(engine.app.world()).first();
    if (strip == nullptr || strip->x == 0) state.SkipWithError("the swipe did not move the strip");
    state.counters["windows"] = static_cast<double>(windows);
    state.counters["sent"] = benchmark::Counter(static_cast<double>(engine.frames_sent() - sent_before),
                                                benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SwipeFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One cycle-width key press, from the key event to the focused window's new
// size sent to the window: the press looked up in the default bindings, the
// command written as the key handler writes it, and frames run until the
// window has been resized (the default motion lands in one frame).
void BM_CycleWidthCommand(benchmark::State& state) {
    IdleEngine engine(static_cast<int>(state.range(0)));
    // The default shortcuts as the engine reads them from the configuration it is given.
    config::FixedKeyboardLayoutService us(std::make_shared<config::TableKeyboardLayout>(config::us_keyboard_layout()));
    const auto toml = formats::render_upstream_config(core::Config::default_config(), us);
    if (!toml) {
        state.SkipWithError("the default configuration does not render");
        return;
    }
    const auto read = formats::parse_config_toml(*toml, us);
    if (!read) {
        state.SkipWithError("the default configuration does not read");
        return;
    }
    const config::InnerConfig& defaults = *read;
    engine.app.world().insert_resource(config::Config(defaults));
    // Each display shows the Space of its first strip, whose windows the window server lists.
    ecs::World& world = engine.app.world();
    auto* server = dynamic_cast<korvix_engine::testing::FakeWindowManager*>(world.resource<WindowManager>()->api.get());
    for (auto [strip, parent] : ecs::Query<LayoutStrip, ecs::ChildOf>(world)) {
        std::vector<platform::macos::WindowId>& listed = server->spaces[strip.id];
        for (Entity window : strip.all_windows()) listed.push_back((*world.get<Window>(window))->id());
        server->shown_spaces.try_emplace(world.get<Display>(parent.parent)->id, strip.id);
    }
    engine.frame();
    const auto cycle = std::find_if(defaults.bindings.begin(), defaults.bindings.end(), [](const auto& entry) {
        return !entry.second.chords.empty() && entry.second.chords.front().command ==
                                                     types::Command(types::Command::Window{types::Operation::Resize{
                                                         types::ResizeDirection::Cycle}});
    });
    if (cycle == defaults.bindings.end()) {
        state.SkipWithError("no default binding cycles the width");
        return;
    }
    const config::Keybinding press = cycle->second.chords.front();
    std::int64_t frames = 0;
    for (auto _ : state) {
        const auto command = platform::find_bound_command(defaults.bindings, press.code, press.modifiers);
        engine.app.world().write_message(platform::Event(platform::events::Command{*command}));
        const std::size_t sent = engine.first_window->repositions.size();
        for (int i = 0; i < 100 && engine.first_window->repositions.size() == sent; ++i, ++frames)
            engine.frame(std::chrono::milliseconds(16));
        if (engine.first_window->repositions.size() == sent) {
            state.SkipWithError("the focused window was not resized");
            return;
        }
    }
    state.counters["windows"] = static_cast<double>(state.range(0));
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CycleWidthCommand)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
    // As the engine does: without it the status documents of a swipe frame
    // mostly time the kernel faulting freed heap back in.
    korvix::keep_freed_heap();
    benchmark::Initialize(&argc, argv);
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratio("cycle-width command, 1000 windows over 10", "BM_CycleWidthCommand/1000", "BM_CycleWidthCommand/10");
    reporter.print_ratio("swipe frame, 1000 windows over 10", "BM_SwipeFrame/1000", "BM_SwipeFrame/10");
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
