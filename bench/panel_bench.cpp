// The menu-bar panel at 1,000 windows: building it and laying it out as a
// click on the status item does (with the strip's window list closed, and
// opened), and one keystroke of its command search (the rows computed again,
// and the panel redrawn from them). Drawn offscreen.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QLineEdit>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/core/defaults/user_defaults.h"
#include "app/core/engine_link/tests/state_builder.h"
#include "app/core/menu_panel/menu_popover.h"
#include "app/core/runtime/manual_scheduler.h"
#include "app/core/store/app_store.h"
#include "app/ui/panel/menu_popover_view.h"
#include "app/ui/runtime/application.h"
#include "bench/idle_engine.h"

namespace {

using namespace korvix_app;
namespace state_builder = engine_link::testing;


// A store holding a running state of `windows` windows, one column each, on two displays.
struct PanelBench {
    std::filesystem::path folder;
    runtime::ManualScheduler scheduler;
    std::shared_ptr<store::AppStore> store;
    defaults::MemoryUserDefaults defaults;

    explicit PanelBench(std::size_t windows) {
        char name[] = "/tmp/korvix-panel-bench-XXXXXX";
        folder = ::mkdtemp(name) ? std::filesystem::path(name) : std::filesystem::temp_directory_path();
        store::AppEnvironment environment;
        environment.executor = &scheduler;
        environment.clock = &scheduler;
        environment.engine = std::make_shared<korvix::bench::IdleEngine>();
        environment.isTrusted = [] { return true; };
        store = store::AppStore::make(folder, environment);
        std::vector<engine_link::EngineState::ManagedWindow> list;
        std::vector<engine_link::EngineState::Group> columns;
        for (std::size_t i = 1; i <= windows; ++i) {
            const auto id = static_cast<std::int64_t>(i);
            list.push_back(state_builder::window(id, "App " + std::to_string(i % 40), "com.app" + std::to_string(i % 40),
                                                 i == windows / 2));
            columns.push_back(state_builder::column("g" + std::to_string(i), {id}, double(i) * 700));
        }
        auto running = state_builder::running(std::move(list), std::move(columns));
        running.displays = {state_builder::display(1, true, 3), state_builder::display(2)};
        store->apply(std::move(running));
        scheduler.runUntilIdle();
    }
    ~PanelBench() {
        store.reset();
        std::filesystem::remove_all(folder);
    }
    std::unique_ptr<korvix_ui::panel::MenuPopoverView> view() {
        korvix_ui::panel::MenuPopoverView::Services services;
        services.rows.dismiss = [] {};
        services.defaults = &defaults;
        services.statusScreenHeight = [] { return std::optional<double>(958); };
        return std::make_unique<korvix_ui::panel::MenuPopoverView>(store, std::move(services));
    }
};

void BM_PanelBuildAndLayout(benchmark::State& state) {
    PanelBench bench(static_cast<std::size_t>(state.range(0)));
    const bool windowList = state.range(1) != 0;
    for (auto _ : state) {
        auto view = bench.view();
        if (windowList) view->activate("windows");
        QCoreApplication::sendPostedEvents();
        view->adjustSize();
        benchmark::DoNotOptimize(view->height());
        state.PauseTiming();
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PanelBuildAndLayout)
    ->ArgNames({"windows", "list"})
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond);

// One keystroke: the query changes, the rows are computed again (the catalog
// search included) and the panel shows them.
void BM_CommandSearchKeystroke(benchmark::State& state) {
    PanelBench bench(1000);
    auto view = bench.view();
    view->activate("commands");
    const std::vector<QString> queries = {"s", "st", "sta", "stac", "stack", "stac", "sta", "st"};
    std::size_t next = 0;
    for (auto _ : state) {
        view->commandField()->setText(queries[next++ % queries.size()]);
        // What the event loop does after the key: the layouts asked for.
        QCoreApplication::sendPostedEvents();
        benchmark::DoNotOptimize(view->groups().size());
    }
}
BENCHMARK(BM_CommandSearchKeystroke)->Unit(benchmark::kMicrosecond);

// The rows alone for a keystroke, without drawing.
void BM_CommandSearchRows(benchmark::State& state) {
    PanelBench bench(static_cast<std::size_t>(state.range(0)));
    menu_panel::MenuPopover rows(bench.store, {});
    rows.state().commandsExpanded = true;
    const std::vector<std::string> queries = {"s", "st", "sta", "stac", "stack"};
    std::size_t next = 0;
    for (auto _ : state) {
        rows.state().commandQuery = queries[next++ % queries.size()];
        benchmark::DoNotOptimize(rows.groups());
    }
}
BENCHMARK(BM_CommandSearchRows)->ArgName("windows")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Drawn offscreen: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    korvix_ui::runtime::Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
