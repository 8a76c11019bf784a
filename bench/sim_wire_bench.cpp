// The simulated desktop over its socket: the round trip of one port call, of
// reading the window list and the on-screen window list, at 10, 100 and 1,000
// windows (and the client's reading of those replies on its own), and calls made
// from several threads of one client at once, each asking its own application,
// with the daemon serving a connection with one thread or side by side. Beside
// the time, how often a thread went to sleep per call (all threads of the
// process, daemon included), which does not depend on how loaded the machine is.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "base/json/writer.h"
#include "sim/wire/json_codec.h"
#include "sim/wire/sim_server.h"
#include "sim/wire/socket_io.h"
#include "sim/wire/wire_client.h"

namespace {

using namespace korvix::sim;

struct Served {
    explicit Served(int windows, int apps = 1, int serving_threads = 1) {
        char pattern[] = "/tmp/korvix-sim-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        desktop = std::make_shared<SimDesktop>(empty_world(), false);
        for (int i = 0; i < apps; ++i) {
            AppSpec app;
            app.name = "Many " + std::to_string(i);
            app.windows.resize(std::size_t(windows / apps));
            pids.push_back(desktop->launch_app(app));
        }
        server = std::make_unique<wire::SimServer>(desktop, wire::SnapshotRenderer{}, wire::BeforeCall{},
                                                   serving_threads);
        (void)server->start(folder + "/sim.sock");
        ports = wire::wire_ports(*wire::WireConnection::open(folder + "/sim.sock"));
        for (macos::Pid pid : pids) app_elements.push_back(*ports->accessibility().create_application(pid));
        app_element = app_elements.front();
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
    std::vector<macos::Pid> pids;
    std::vector<macos::AxElement> app_elements;
    macos::AxElement app_element;
};

// Runs what the desktop queued for the client, as its run loop does.
struct ServedRunLoop {
    Served& served;
    void drain() { served.ports->run_loop().next_event(macos::Duration(0)); }
};

// How often the process's threads went to sleep so far.
std::int64_t thread_sleeps() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw;
}

struct SleepCount {
    benchmark::State& state;
    std::int64_t start = thread_sleeps();
    void report(std::int64_t calls) {
        if (calls > 0)
            state.counters["sleeps_per_call"] = double(thread_sleeps() - start) / double(calls);
    }
};

void BM_RoundTrip(benchmark::State& state) {
    Served served(int(state.range(0)));
    auto& ws = served.ports->window_server();
    SleepCount sleeps{state};
    for (auto _ : state) benchmark::DoNotOptimize(ws.front_process());
    sleeps.report(std::int64_t(state.iterations()));
}
BENCHMARK(BM_RoundTrip)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

void BM_WindowListOverTheWire(benchmark::State& state) {
    Served served(int(state.range(0)));
    auto& ax = served.ports->accessibility();
    for (auto _ : state)
        benchmark::DoNotOptimize(ax.copy_attribute_value(served.app_element, "AXWindows"));
}
BENCHMARK(BM_WindowListOverTheWire)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

// CGWindowListCopyWindowInfo for the windows on screen, as the engine reads it once a second.
void BM_OnScreenListOverTheWire(benchmark::State& state) {
    Served served(int(state.range(0)));
    auto& ws = served.ports->window_server();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ws.copy_window_list_info(macos::window_list_option::on_screen_only, 0, macos::window_info_key::number));
}
BENCHMARK(BM_OnScreenListOverTheWire)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

// The client's share of those two readings: the reply's text read into the
// port's type, without the socket.
template <class T>
void read_reply(benchmark::State& state, const T& answer) {
    std::string text;
    korvix::json::StringSink sink(text);
    korvix::json::Writer writer(sink, korvix::json::Layout::Compact);
    wire::write_json(writer, answer);
    for (auto _ : state) {
        T back{};
        benchmark::DoNotOptimize(wire::read_json(text, back));
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}

void BM_ReadWindowListReply(benchmark::State& state) {
    Served served(int(state.range(0)));
    read_reply(state, served.ports->accessibility().copy_attribute_value(served.app_element, "AXWindows"));
}
BENCHMARK(BM_ReadWindowListReply)->Arg(1000);

void BM_ReadOnScreenListReply(benchmark::State& state) {
    Served served(int(state.range(0)));
    read_reply(state, served.ports->window_server().copy_window_list_info(
                          macos::window_list_option::on_screen_only, 0, macos::window_info_key::number));
}
BENCHMARK(BM_ReadOnScreenListReply)->Arg(1000);

// A frame written to a window the client observes: each write echoes a moved
// notification back to the client, as the engine's layout writes do.
void BM_WriteEchoedToTheWriter(benchmark::State& state) {
    Served served(10);
    auto& ax = served.ports->accessibility();
    auto observer = ax.observer_create(served.pids[0], [](macos::ObserverRef, const macos::AxElement*,
                                                           std::string_view, void*) {});
    ax.observer_add_notification(observer.observer, served.app_element, "AXWindowMoved", nullptr);
    served.ports->run_loop().add_source(*ax.observer_run_loop_source(observer.observer), macos::RunLoopMode::Common);
    ServedRunLoop run_loop{served};
    const macos::AxElement window =
        std::get<std::vector<macos::AxElement>>(ax.copy_attribute_value(served.app_element, "AXWindows").value)[0];
    double x = 0;
    for (auto _ : state) {
        ax.set_attribute_value(window, "AXPosition", macos::Point{x = x > 500 ? 0 : x + 1, 100});
        // The notifications are taken now and then, as a run loop would.
        if (int(x) % 32 == 0) run_loop.drain();
    }
}
BENCHMARK(BM_WriteEchoedToTheWriter)->UseRealTime();

// Threads of one client, each reading a window's title from its own application,
// as the engine's task pool does: calls per second over all threads. Arguments:
// asking threads, the daemon's serving threads.
void BM_ThreadsAskingApplicationsAtOnce(benchmark::State& state) {
    const int threads = int(state.range(0));
    Served served(threads * 10, threads, int(state.range(1)));
    auto& ax = served.ports->accessibility();
    std::vector<macos::AxElement> windows;
    for (const macos::AxElement& app : served.app_elements)
        windows.push_back(std::get<std::vector<macos::AxElement>>(ax.copy_attribute_value(app, "AXWindows").value)[0]);
    constexpr int kCallsEach = 200;
    SleepCount sleeps{state};
    for (auto _ : state) {
        std::vector<std::thread> askers;
        for (int t = 0; t < threads; ++t)
            askers.emplace_back([&, t] {
                for (int n = 0; n < kCallsEach; ++n)
                    benchmark::DoNotOptimize(ax.copy_attribute_value(windows[std::size_t(t)], "AXTitle"));
            });
        for (std::thread& asker : askers) asker.join();
    }
    state.SetItemsProcessed(state.iterations() * threads * kCallsEach);
    sleeps.report(std::int64_t(state.iterations()) * threads * kCallsEach);
}
BENCHMARK(BM_ThreadsAskingApplicationsAtOnce)
    ->ArgNames({"askers", "serving"})
    ->ArgsProduct({{1, 8}, {1, 2, 4}})
    ->UseRealTime();

// The client's own share of those calls: threads of one client asking a daemon
// that answers each request at once with null, every request it has read in one
// write, so the daemon costs next to nothing and the figures are the client's
// (writing requests, reading replies, handing them to their threads).
// Argument: asking threads.
struct EchoDaemon {
    EchoDaemon() {
        char pattern[] = "/tmp/korvix-sim-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        listener = *wire::listen_on(folder + "/sim.sock");
        connection = *wire::WireConnection::open(folder + "/sim.sock");
        fd = ::accept(listener, nullptr, nullptr);
        answering = std::thread([this] {
            wire::LineReader requests(fd);
            std::string replies;
            auto fill = wire::LineReader::Fill::wait;
            while (true) {
                auto line = requests.next(fill);
                if (!line) return;
                if (!*line) {
                    if (requests.ended() || !wire::write_all(fd, replies)) return;
                    replies.clear();
                    fill = wire::LineReader::Fill::wait;
                    continue;
                }
                fill = wire::LineReader::Fill::none;
                // {"a":[…],"id":n,"m":…}: the id is the only number after "id":.
                const std::string_view request = **line;
                const std::size_t at = request.find(",\"id\":");
                const std::size_t end = request.find(',', at + 6);
                replies += "{\"id\":";
                replies += request.substr(at + 6, end - at - 6);
                replies += ",\"r\":null}\n";
            }
        });
    }
    ~EchoDaemon() {
        connection.reset();
        answering.join();
        ::close(fd);
        ::close(listener);
        std::filesystem::remove_all(folder);
    }
    std::string folder;
    int listener = -1;
    int fd = -1;
    std::shared_ptr<wire::WireConnection> connection;
    std::thread answering;
};

void BM_ThreadsAskingAnEchoDaemon(benchmark::State& state) {
    const int threads = int(state.range(0));
    EchoDaemon daemon;
    constexpr int kCallsEach = 500;
    SleepCount sleeps{state};
    for (auto _ : state) {
        std::vector<std::thread> askers;
        for (int t = 0; t < threads; ++t)
            askers.emplace_back([&] {
                for (int n = 0; n < kCallsEach; ++n)
                    benchmark::DoNotOptimize(daemon.connection->request_text("window_server.front_process", "[]"));
            });
        for (std::thread& asker : askers) asker.join();
    }
    state.SetItemsProcessed(state.iterations() * threads * kCallsEach);
    sleeps.report(std::int64_t(state.iterations()) * threads * kCallsEach);
}
BENCHMARK(BM_ThreadsAskingAnEchoDaemon)->ArgName("askers")->Arg(1)->Arg(8)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
