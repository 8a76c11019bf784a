// The engine service at 10, 100 and 1,000 windows' worth of status document:
// one socket round trip of a "status" request through a real server and a
// stand-in main loop, and the main loop's cost of a publication that finds the
// document unchanged (the common, idle case) or changed. The heap is tuned as
// korvix-engine tunes it.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "bench/benchmarks_keeping_freed_heap.h"
#include "engine/formats/envelope.h"
#include "engine/formats/socket_io.h"
#include "engine/service/socket_server.h"
#include "engine/service/status_monitor.h"

namespace json = korvix::json;
namespace service = korvix_engine::service;
namespace formats = korvix_engine::formats;

namespace {

korvix::json::Object status_document(int windows, int serial = 0) {
    korvix::json::Array entries;
    entries.reserve(windows);
    for (int i = 0; i < windows; ++i) {
        korvix::json::Object frame;
        frame.set("height", 1050);
        frame.set("width", 640);
        frame.set("x", i * 640 + serial);
        frame.set("y", 25);
        korvix::json::Object window;
        window.set("app", "Editor");
        window.set("bundleId", "com.example.editor");
        window.set("focused", i == 0);
        window.set("frame", std::move(frame));
        window.set("id", 1000 + i);
        window.set("title", "Document " + std::to_string(i));
        window.set("workspace", 1);
        entries.push_back(std::move(window));
    }
    korvix::json::Object root;
    root.set("paused", false);
    root.set("windows", std::move(entries));
    return root;
}

// One client exchange: connect, send the line, read the reply to the end.
std::string exchange(const sockaddr_un& address, const std::string& line) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    (void)formats::send_all(fd, line);
    std::string reply;
    char buffer[64 * 1024];
    ssize_t got = 0;
    while ((got = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return reply;
}

sockaddr_un address_of(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

void BM_StatusRoundTrip(benchmark::State& state) {
    char pattern[] = "/tmp/korvix-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::filesystem::path path = folder / "engine.sock";
    auto monitor = std::make_shared<service::StatusMonitor>();
    monitor->publish(status_document(static_cast<int>(state.range(0))));
    auto served = service::serve_socket(
        path, [] { return korvix::Result<void, korvix_engine::core::EngineError>(); }, monitor);
    if (!served) {
        state.SkipWithError(served.error().display().c_str());
        return;
    }
    std::atomic<bool> running{true};
    std::thread main_loop([&] {
        while (running) {
            auto queued = served->requests.receive_for(std::chrono::milliseconds(20));
            if (!queued.value) continue;
            (void)queued.value->reply.try_send(service::Reply::with_status(
                queued.value->request.id, monitor->publish(status_document(static_cast<int>(state.range(0))))));
        }
    });
    const std::string line = formats::request_line(formats::Request{1, "bench", "status", korvix::json::Object{}});
    const sockaddr_un address = address_of(path);
    std::size_t reply_bytes = 0;
    for (auto _ : state) {
        const std::string reply = exchange(address, line);
        reply_bytes = reply.size();
        benchmark::DoNotOptimize(reply);
    }
    state.counters["reply_bytes"] = static_cast<double>(reply_bytes);
    running = false;
    main_loop.join();
    served->server.close();
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_StatusRoundTrip)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

// The transport alone, for comparison with the line above in the same run: a
// server thread that accepts, reads the request line and answers with a line
// as long as the status reply at that size.
void BM_BareSocketEcho(benchmark::State& state) {
    char pattern[] = "/tmp/korvix-bench-XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(pattern);
    const std::filesystem::path path = folder / "echo.sock";
    const sockaddr_un address = address_of(path);
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::listen(listener, 16);
    const std::string reply = formats::response_text(formats::Response::success(
                                  "bench", service::status_with_revision(status_document(static_cast<int>(state.range(0))), 1))) +
                              "\n";
    std::atomic<bool> running{true};
    std::thread server([&] {
        while (running) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0) continue;
            char byte = 0;
            while (::recv(fd, &byte, 1, 0) == 1 && byte != '\n') {
            }
            (void)formats::send_all(fd, reply);
            ::close(fd);
        }
    });
    const std::string line = formats::request_line(formats::Request{1, "bench", "status", korvix::json::Object{}});
    for (auto _ : state) benchmark::DoNotOptimize(exchange(address, line));
    running = false;
    (void)exchange(address, "\n");  // the accept waits for one last connection
    server.join();
    ::close(listener);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BareSocketEcho)->Arg(10)->Arg(100)->Arg(1000)->UseRealTime();

// An idle publication: the stored document is compared with a freshly built
// equal one (the copy that stands for building it is part of the cost).
void BM_StoreUnchanged(benchmark::State& state) {
    service::StatusMonitor monitor;
    const korvix::json::Object document = status_document(static_cast<int>(state.range(0)));
    monitor.store(document);
    for (auto _ : state) {
        korvix::json::Object rebuilt = document;
        benchmark::DoNotOptimize(monitor.store(std::move(rebuilt)));
    }
}
BENCHMARK(BM_StoreUnchanged)->Arg(10)->Arg(100)->Arg(1000);

// The same document copied alone, to subtract from the line above.
void BM_CopyDocument(benchmark::State& state) {
    const korvix::json::Object document = status_document(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        korvix::json::Object rebuilt = document;
        benchmark::DoNotOptimize(rebuilt);
    }
}
BENCHMARK(BM_CopyDocument)->Arg(10)->Arg(100)->Arg(1000);

void BM_PublishChanged(benchmark::State& state) {
    service::StatusMonitor monitor;
    const korvix::json::Object a = status_document(static_cast<int>(state.range(0)), 0);
    const korvix::json::Object b = status_document(static_cast<int>(state.range(0)), 1);
    bool flip = false;
    for (auto _ : state) {
        korvix::json::Object next = (flip = !flip) ? a : b;
        benchmark::DoNotOptimize(monitor.publish(std::move(next)));
    }
}
BENCHMARK(BM_PublishChanged)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace

int main(int argc, char** argv) { return korvix::bench::run_benchmarks_keeping_freed_heap(argc, argv); }
