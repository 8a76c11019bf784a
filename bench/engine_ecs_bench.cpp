// Session restore: one pass over a saved session of 200 windows with 200
// windows open, found by their exact identity (an engine restart) or by their
// texts (every application restarted). A pass runs at the end of start-up and
// again for every new window during the grace period.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/benchmarks_keeping_freed_heap.h"
#include "base/spdlog.h"
#include "ecs/hierarchy.h"
#include "ecs/observer.h"
#include "ecs/query.h"
#include "ecs/world.h"
#include "ecs/app.h"
#include "ecs/schedule.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/session_matching.h"
#include "engine/ecs/session/session_restore.h"
#include "engine/ecs/session/session_snapshot.h"
#include "engine/ecs/tests/layout_chain_fixture.h"
#include "engine/ecs/tests/model_fixture.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/service/status_document.h"
#include "engine/ecs/service/status_publication.h"
#include "engine/ecs/tests/fake_window_manager.h"
#include "base/json/compact_text.h"
#include "base/json/writer.h"
#include "engine/ecs/service/service_state.h"
#include "engine/ecs/service/housekeeping.h"

namespace {

using namespace korvix_engine;
using layout::StripColumn;
using layout::LiveWindow;
using layout::SessionMatcher;
namespace macos = platform::macos;

constexpr int kWindows = 200;

formats::SavedWindow saved_window(int i) {
    formats::SavedWindow w;
    w.window_id = 1000 + i;
    w.pid = 500 + i % 20;
    w.bundle_id = "com.example.app" + std::to_string(i % 20);
    w.title = "Document " + std::to_string(i);
    w.role = "AXWindow";
    w.subrole = "AXStandardWindow";
    w.width_ratio = 0.5;
    return w;
}

formats::OndrikState saved_session() {
    formats::OndrikState state;
    formats::SavedWorkspace workspace{7, 1u, 0u, {{0, {}}}};
    for (int i = 0; i < kWindows; ++i) workspace.strips[0].columns.push_back(formats::SavedSingle{saved_window(i)});
    state.workspaces.push_back(std::move(workspace));
    return state;
}

// The live windows in the opposite order; `restarted`: new ids and pids, same texts.
std::vector<LiveWindow> live_windows(bool restarted) {
    std::vector<LiveWindow> live;
    for (int i = kWindows - 1; i >= 0; --i) {
        const formats::SavedWindow s = saved_window(i);
        LiveWindow w;
        w.bundle_id = s.bundle_id;
        w.title = s.title;
        w.role = s.role;
        w.subrole = s.subrole;
        w.entity = ecs::Entity{std::uint32_t(i), 0};
        w.window_id = restarted ? 5000 + i : s.window_id;
        w.pid = restarted ? 900 + i % 20 : s.pid;
        live.push_back(std::move(w));
    }
    return live;
}

void BM_RestoreMatching(benchmark::State& state) {
    const formats::OndrikState session = saved_session();
    const layout::WindowKeySet keys = layout::saved_window_keys(session);
    const std::vector<LiveWindow> live = live_windows(state.range(0) != 0);
    for (auto _ : state) {
        SessionMatcher matcher(live, keys);
        auto plans = layout::plan_workspaces(session, matcher);
        benchmark::DoNotOptimize(plans);
        if (matcher.matched() != std::size_t(kWindows)) state.SkipWithError("not every window matched");
    }
}
BENCHMARK(BM_RestoreMatching)->Arg(0)->Arg(1)->ArgName("restarted");

// The whole observer on a model: live windows read through the window
// interface, the strip cleared, the saved strip spawned and merged.
void BM_RestorePass(benchmark::State& state) {
    spdlog::set_level(spdlog::level::warn);
    ecs::World world;
    testing::ModelBuilder model{world};
    const ecs::Entity display = model.display(1, {{0, 0}, {1440, 900}}, true, 25);
    std::vector<ecs::Entity> apps;
    for (int a = 0; a < 20; ++a) apps.push_back(model.application(500 + a, "com.example.app" + std::to_string(a)));
    std::vector<ecs::Entity> windows;
    for (int i = 0; i < kWindows; ++i) {
        auto [e, facts] = model.window(apps[i % 20], 1000 + i, testing::frame_of(0, 25, 720, 875));
        facts->pid = 500 + i % 20;
        facts->title = "Document " + std::to_string(i);
        windows.push_back(e);
    }
    ecs::add_observer(world, "restore_window_state", session::restore_window_state);
    const session::SessionRestore held(saved_session(), 2000);
    world.insert_resource(session::SessionRestore(held));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<ecs::Entity> strips;
        for (auto [e, strip] : ecs::Query<ecs::Entity, layout::LayoutStrip>(world)) strips.push_back(e);
        for (ecs::Entity e : strips) world.despawn(e);
        std::vector<StripColumn> columns;
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) columns.push_back(StripColumn::single(*it));
        model.strip(display, 7, 0, std::move(columns), true);
        state.ResumeTiming();
        world.trigger(model::SessionRestoreTrigger{});
    }
}
BENCHMARK(BM_RestorePass);

// ---- The horizontal layout chain at 1,000 windows --------------------------------
// 40 strips of 25 single-window columns on one display. Idle: nothing changed,
// every system's change filter is empty. Resize: one window's width changes
// every frame, so its strip is laid out again and the windows right of it move.

struct LayoutChainBench {
    std::shared_ptr<ecs::ManualClock> clock = std::make_shared<ecs::ManualClock>();
    ecs::App app;
    model::Entity resized;

    LayoutChainBench() {
        app.add_plugin(ecs::MinimalPlugins{clock, 1});
        app.insert_resource(config::Config{});
        testing::add_horizontal_chain(app);
        testing::ModelBuilder model{app.world()};
        const model::Entity display = model.display(1, {{0, 0}, {1728, 1117}}, true, 37);
        const model::Entity application = model.application(100);
        for (int s = 0; s < 40; ++s) {
            std::vector<StripColumn> columns;
            for (int c = 0; c < 25; ++c) {
                const int i = s * 25 + c;
                auto [window, facts] = model.window(application, macos::WindowId(i + 1), {{0, 37}, {800, 1117}});
                app.world().insert(window, model::LayoutPosition{});
                if (i == 0) resized = window;
                columns.push_back(StripColumn::single(window));
            }
            model.strip(display, std::uint64_t(s + 1), 0, std::move(columns), s == 0);
        }
        for (int i = 0; i < 5; ++i) frame();
    }
    void frame() {
        clock->advance(std::chrono::milliseconds(16));
        app.update();
    }
};

void BM_LayoutChainIdle(benchmark::State& state) {
    LayoutChainBench bench;
    for (auto _ : state) bench.frame();
}
BENCHMARK(BM_LayoutChainIdle)->Unit(benchmark::kMicrosecond);

void BM_LayoutChainOneResize(benchmark::State& state) {
    LayoutChainBench bench;
    std::int32_t width = 800;
    for (auto _ : state) {
        width = width == 800 ? 801 : 800;
        bench.app.world().get_mut<model::Bounds>(bench.resized)->width = width;
        bench.frame();
    }
}
BENCHMARK(BM_LayoutChainOneResize)->Unit(benchmark::kMicrosecond);

// The status document of N tiled windows (columns of one and two windows on
// one display, a tenth of them floating): built from the model and written as
// the reply's text, and a whole publication that finds it unchanged (which
// reads what no change tick records and reuses the stored document).
struct StatusModel : korvix_engine::testing::ModelFixture {
    // `reported`: the windows report their frame changes, as the engine's own
    // windows do, instead of having their frames compared.
    explicit StatusModel(int windows, bool reported = false) {
        auto [sender, receiver] = service::make_request_channel();
        service::ServiceState state{std::move(receiver)};
        state.monitor = std::make_shared<service::StatusMonitor>();
        state.stored_profiles = formats::builtin_profiles();
        world.insert_resource(std::move(state));
        auto manager = std::make_unique<korvix_engine::testing::FakeWindowManager>();
        manager->shown_spaces[1] = 1;
        world.insert_resource(model::WindowManager{std::move(manager)});
        world.insert_resource(model::Notices{});
        world.insert_resource(model::StatusChangeTracker{});
        world.insert_resource(model::AccessibilityTrust{[] { return true; }});
        const model::Entity screen = display(1, korvix_engine::testing::frame_of(0, 0, 1728, 1117), true);
        std::vector<model::Entity> apps;
        for (int i = 0; i < 20; ++i) apps.push_back(application(500 + i, "com.example.app" + std::to_string(i)));
        std::vector<layout::StripColumn> columns;
        for (int i = 0; i < windows; ++i) {
            auto [w, window_facts] =
                window(apps[i % apps.size()], macos::WindowId(1000 + i), korvix_engine::testing::frame_of(i * 600, 37, 600, 1080));
            window_facts->reports_frame_changes = reported;
            facts.push_back(window_facts);
            entities.push_back(w);
            if (i % 10 == 9) {
                world.insert(w, model::Unmanaged{model::Unmanaged::Floating});
            } else if (i % 3 == 1 && !columns.empty() && !columns.back().is_stack()) {
                columns.back() = layout::StripColumn::stack(
                    {layout::StackEntry::single(columns.back().window()), layout::StackEntry::single(w)});
            } else {
                columns.push_back(layout::StripColumn::single(w));
            }
        }
        strip(screen, 1, 0, std::move(columns), true);
    }
    std::vector<std::shared_ptr<korvix_engine::testing::WindowFacts>> facts;
    std::vector<model::Entity> entities;
};

void BM_StatusDocumentBuildAndWrite(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = korvix::json::to_compact(service::build_status_document(model.world));
        bytes = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_StatusDocumentBuildAndWrite)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Writing a built document as a publication's text: straight into a string,
// and token by token through the writer's sink (what it was written with before).
void BM_StatusDocumentWrite(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)));
    const korvix::json::Value document = service::build_status_document(model.world);
    for (auto _ : state) {
        std::string text;
        if (state.range(1) == 0) {
            korvix::json::append_compact(text, document);
        } else {
            korvix::json::StringSink sink(text);
            korvix::json::Writer(sink, korvix::json::Layout::Compact).value(document);
        }
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_StatusDocumentWrite)->ArgNames({"windows", "by_tokens"})->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_StatusDocumentBuild(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(service::build_status_document(model.world));
}
BENCHMARK(BM_StatusDocumentBuild)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The text of a new revision in a swipe's frame: 17 windows moved since the
// last one, the other entries kept (windows = 0: none moved).
void BM_StatusTextAfterMoves(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)));
    const service::DesktopReadings desktop = service::read_desktop(model.world);
    service::StatusTextCache cache;
    (void)service::write_status_text(model.world, desktop, cache);
    const int moved = static_cast<int>(state.range(1));
    int step = 0;
    for (auto _ : state) {
        ++step;
        for (int i = 0; i < moved; ++i) model.facts[i]->frame = korvix_engine::testing::frame_of(i * 600 + step, 37, 600, 1080);
        benchmark::DoNotOptimize(service::write_status_text(model.world, desktop, cache));
    }
}
BENCHMARK(BM_StatusTextAfterMoves)->ArgNames({"windows", "moved"})->ArgsProduct({{100, 1000}, {0, 17}})->Unit(benchmark::kMicrosecond);

// A whole publication in a swipe's frame: 17 windows moved since the last one,
// the new revision written and stored beside the last (compared with it), and
// the reply's text written from it as a connection does.
void BM_PublishAfterMoves(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)), true);
    (void)service::publish_status(model.world);
    int step = 0;
    for (auto _ : state) {
        ++step;
        // Through the windows, which note the change as the engine's do.
        for (int i = 0; i < 17; ++i)
            model.world.get<model::Window>(model.entities[i])->window->place(
                korvix_engine::testing::frame_of(i * 600 + step, 37, 600, 1080));
        model.world.begin_run();
        model.world.end_run();
        const auto published = service::publish_status(model.world);
        if (state.range(1) != 0) benchmark::DoNotOptimize(published->text().size());
    }
}
BENCHMARK(BM_PublishAfterMoves)->ArgNames({"windows", "reply"})->ArgsProduct({{100, 1000}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_PublishUnchangedStatus(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)), state.range(1) != 0);
    (void)service::publish_status(model.world);
    for (auto _ : state) {
        // Frames run between publications; the model's ticks move on.
        model.world.begin_run();
        model.world.end_run();
        benchmark::DoNotOptimize(service::publish_status(model.world));
    }
}
BENCHMARK(BM_PublishUnchangedStatus)
    ->ArgNames({"windows", "reported"})
    ->ArgsProduct({{10, 100, 1000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The parked-frame records of N managed windows, in a frame where a window
// moved but none was added, removed or got another saved frame (every frame of
// a swipe).
void BM_RecordUnchangedParkedFrames(benchmark::State& state) {
    StatusModel model(static_cast<int>(state.range(0)));
    auto& service = model.world.resource_mut<service::ServiceState>().bypass_change_detection();
    const auto folder = std::filesystem::temp_directory_path() / ("korvix-bench-parked-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    service.parked_path = folder / "engine-config.parked.json";
    for (auto [entity, window] : ecs::Query<ecs::Entity, model::Window>(model.world))
        service.saved_frames.emplace(entity, korvix_engine::testing::frame_of(10, 40, 800, 600));
    service::RecordParkedFrames recorder;
    recorder(model.world);
    for (auto _ : state) {
        model.world.begin_run();
        model.world.end_run();
        recorder(model.world);
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_RecordUnchangedParkedFrames)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return korvix::bench::run_benchmarks_keeping_freed_heap(argc, argv); }
