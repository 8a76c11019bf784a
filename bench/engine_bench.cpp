// One idle frame of the engine's full schedule (every plugin, the service
// chains, the conditions as assembly wires them, bodies still to come as
// no-ops, a window server that answers at once) with 10, 100 and 1,000 windows' worth of entities in the model: each
// window with its application and process, spread over strips of two displays.
// Idle: nothing changed since the previous frame, no event arrives.
// Prints the cost at 1,000 windows over the cost at 10.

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
#include "engine/service/service_state.h"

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
        for (int i = 0; i < 3; ++i) frame();
    }
    void frame() {
        clock->advance(std::chrono::milliseconds(501));
        app.update();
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
}
BENCHMARK(BM_IdleFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The console output, and the mean time of each size for the ratio.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    double at(const std::string& name) const {
        auto found = seconds_.find(name);
        return found == seconds_.end() ? 0 : found->second;
    }

private:
    std::map<std::string, double> seconds_;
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
    const double small = reporter.at("BM_IdleFrame/10");
    const double large = reporter.at("BM_IdleFrame/1000");
    if (small > 0 && large > 0) std::printf("idle frame, 1000 windows over 10: %.2f\n", large / small);
    benchmark::Shutdown();
    std::remove(session.c_str());
    ::rmdir(folder);
    return 0;
}
