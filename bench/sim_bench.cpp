// The simulated desktop in process: what one frame's platform calls cost at 10,
// 100 and 1,000 windows (reading the window list, reading a frame, moving a window
// with its echoed notification, delivering the callbacks, listing the world).

#include <benchmark/benchmark.h>

#include "sim/in_process.h"

namespace {

using namespace korvix::sim;

// Setup shared by the benchmarks here, done before their timed loops. The app is launched with its
// windows first, because its pid is needed to get the app element, and that element is needed to
// read the window list.
struct World {
    explicit World(int windows) : desktop(std::make_shared<SimDesktop>(empty_world(), true)) {
        AppSpec app;
        app.name = "Many";
        app.windows.resize(std::size_t(windows));
        pid = desktop->launch_app(app);
        ports = connect_in_process(desktop);
        auto& ax = ports->accessibility();
        app_element = *ax.create_application(pid);
        // std::get throws if the value is not a list of elements, so a failed read stops the run
        // before anything is timed.
        list = std::get<std::vector<macos::AxElement>>(
            ax.copy_attribute_value(app_element, "AXWindows").value);
    }
    // Declared before ports, so it is destroyed after them: members go in reverse order.
    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<InProcessPorts> ports;
    macos::Pid pid = 0;
    macos::AxElement app_element;
    std::vector<macos::AxElement> list;
};

void BM_WindowList(benchmark::State& state) {
    World world(int(state.range(0)));
    auto& ax = world.ports->accessibility();
    for (auto _ : state)
        benchmark::DoNotOptimize(ax.copy_attribute_value(world.app_element, "AXWindows"));
}
BENCHMARK(BM_WindowList)->Arg(10)->Arg(100)->Arg(1000);

void BM_ReadFrame(benchmark::State& state) {
    World world(int(state.range(0)));
    auto& ax = world.ports->accessibility();
    // One fixed window, the last in the list; each pass makes two reads, position and size.
    const macos::AxElement& element = world.list.back();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ax.copy_attribute_value(element, "AXPosition"));
        benchmark::DoNotOptimize(ax.copy_attribute_value(element, "AXSize"));
    }
}
BENCHMARK(BM_ReadFrame)->Arg(10)->Arg(100)->Arg(1000);

// A move with its echo, then the wait that delivers it to an observer.
void BM_MoveAndDeliver(benchmark::State& state) {
    World world(int(state.range(0)));
    auto& ax = world.ports->accessibility();
    // Static, so the callback can use it without a capture. It keeps counting when the library
    // calls this function again, and the counter reported below is that running total.
    static int delivered = 0;
    auto observer = ax.observer_create(world.pid, [](macos::ObserverRef, const macos::AxElement*,
                                                     std::string_view, void*) {
                          ++delivered;
                      }).observer;
    ax.observer_add_notification(observer, world.app_element, "AXWindowMoved", nullptr);
    // The observer's source has to be on the run loop before the first move, since the callback is
    // delivered from there.
    world.ports->run_loop().add_source(*ax.observer_run_loop_source(observer),
                                       macos::RunLoopMode::Common);
    const macos::AxElement& element = world.list.back();
    double x = 0;
    for (auto _ : state) {
        // x climbs to 501 and then returns to 0, so two moves in a row never ask for the same
        // position.
        x = x > 500 ? 0 : x + 1;
        ax.set_attribute_value(element, "AXPosition", macos::Point{x, 100});
        // The zero duration keeps idle waiting out of the measured time.
        world.ports->run_loop().next_event(macos::Duration(0));
    }
    state.counters["delivered"] = delivered;
}
BENCHMARK(BM_MoveAndDeliver)->Arg(10)->Arg(100)->Arg(1000);

void BM_Snapshot(benchmark::State& state) {
    World world(int(state.range(0)));
    // Asks the desktop directly, without going through the ports.
    for (auto _ : state) benchmark::DoNotOptimize(world.desktop->snapshot());
}
BENCHMARK(BM_Snapshot)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
