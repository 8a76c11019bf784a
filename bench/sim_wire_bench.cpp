// The simulated desktop over its socket: the round trip of one port call, and of
// reading the window list, at 10, 100 and 1,000 windows.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>

#include "sim/wire/sim_server.h"
#include "sim/wire/wire_client.h"

namespace {

using namespace korvix::sim;

struct Served {
    explicit Served(int windows) {
        char pattern[] = "/tmp/korvix-sim-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        desktop = std::make_shared<SimDesktop>(empty_world(), false);
        AppSpec app;
        app.name = "Many";
        app.windows.resize(std::size_t(windows));
        pid = desktop->launch_app(app);
        server = std::make_unique<wire::SimServer>(desktop);
        (void)server->start(folder + "/sim.sock");
        ports = wire::wire_ports(*wire::WireConnection::open(folder + "/sim.sock"));
        app_element = *ports->accessibility().create_application(pid);
    }
    ~Served() {
        ports.reset();
        server->stop();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    std::shared_ptr<SimDesktop> desktop;
    std::unique_ptr<wire::SimServer> server;
    std::unique_ptr<macos::Ports> ports;
    macos::Pid pid = 0;
    macos::AxElement app_element;
};

void BM_RoundTrip(benchmark::State& state) {
    Served served(int(state.range(0)));
    auto& ws = served.ports->window_server();
    for (auto _ : state) benchmark::DoNotOptimize(ws.front_process());
}
BENCHMARK(BM_RoundTrip)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

void BM_WindowListOverTheWire(benchmark::State& state) {
    Served served(int(state.range(0)));
    auto& ax = served.ports->accessibility();
    for (auto _ : state)
        benchmark::DoNotOptimize(ax.copy_attribute_value(served.app_element, "AXWindows"));
}
BENCHMARK(BM_WindowListOverTheWire)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
