// The real korvix-engine against the korvix-sim daemon at 10, 100 and 1,000 open
// windows, timed from outside as a user would feel it:
//   start-up   from launch until the engine has found every window and answers
//              on its socket, and the desktop calls it made until then
//   idle CPU   the engine's user and system time over 10 s of nothing happening
//   status     the round trip of a "status" request (median and longest), the
//              engine's CPU time per request (less noisy on a busy machine), by
//              turns with an echo server that starts a thread per connection and
//              with the same server answering with as many bytes as a status reply
//   stall      the longest status round trip while idle and while a swipe
//              scrolls the strip: a frame that stalls the main loop shows here;
//              while idle each request is followed by one to the echo server,
//              whose longest round trip in the same window ("idle echo") shows
//              what the machine alone stalls
//   busy       the engine's own longest frame, from the end of its wait to the
//              start of the next, while idle (the idle CPU and status phases)
//              and while swiping, from its per-frame log (korvix_engine::frame_work
//              at trace level): what the main loop itself holds, beside the
//              round trips, which also hold the machine's scheduling delays
//              ("-" for an engine that does not log its frames); also the
//              longest frame's CPU time, which leaves out waits for the desktop
//              and spells the machine gave the engine no CPU
//   memory     the engine's resident set after start-up has settled, and
//              after the other phases and then 1,000 and 10,000 more status
//              requests (--requests N for another count): what a long run
//              holds, and whether answering keeps adding to it
//   stop       from SIGTERM until the engine has exited, its windows restored
// Prints one line per size, the ratios 1000/10 and status/echo, how many idle
// round trips took over 8 ms to the engine and to the echo server, and how many
// of the engine's frames were busy over 4 and over 8 ms.
//
//   end_to_end_bench [--seconds S] [--sizes 10,100,1000] [--engine PATH] [--requests N]
//   end_to_end_bench --only startup [--rounds N] [--sizes ...] [--engine A,B,...] [--calls on]
//     times start-up and stop alone, N rounds, each round every size with every
//     engine in turn, so that engines are compared side by side on one machine;
//     with --calls on, also the start-up calls per window by call, which says
//     where the count comes from

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_cpu.h"
#include "bench/process_memory.h"
#include "tests/e2e/desktop_daemon.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using korvix::bench::cpu_seconds;
using korvix::bench::resident_mb;
using korvix::e2e::Child;
using korvix::e2e::DesktopDaemon;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int connect_to(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One request line out, one reply line back into `reply`; false when the
// socket failed. The reply's room is kept from one round trip to the next, as a
// client that asks again and again keeps its buffer: a string grown afresh for
// every half-megabyte reply let the allocator give its pages back and fault them
// in again (over 100 page faults a reply, 2-4 ms here, in whole runs or not at
// all depending on the heap's layout), which timed the bench's allocator rather
// than the engine.
bool round_trip(const std::string& path, const std::string& line, std::string& reply) {
    reply.clear();
    const int fd = connect_to(path);
    if (fd < 0) return false;
    std::size_t sent = 0;
    while (sent < line.size()) {
        const ssize_t n = ::send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
        // Only the new bytes: a reply of half a megabyte comes in several pieces.
        if (std::memchr(buffer, '\n', static_cast<std::size_t>(n)) != nullptr) break;
    }
    ::close(fd);
    return !reply.empty();
}

// The same for a single question.
std::string round_trip(const std::string& path, const std::string& line) {
    std::string reply;
    round_trip(path, line, reply);
    return reply;
}

// Start-up and stop are timed by polling; the tests' 5 ms step added up to
// 5 ms to each of the two waits of start-up and to stop's.
constexpr auto kFinePoll = 500us;

// Looks for a line in a log that is still being written, reading only what
// was added since the last look: reading the whole log of a start-up at 1,000
// windows every half millisecond would take the CPU the engine is timed on.
class LogWatch {
public:
    explicit LogWatch(std::filesystem::path path) : path_(std::move(path)) {}

    bool saw(const std::string& text) {
        if (!in_.is_open()) {
            in_.open(path_, std::ios::binary);
            if (!in_.is_open()) return false;
        }
        in_.clear();
        char buffer[64 * 1024];
        while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0) {
            // Kept: the end of what was read, in case the text spans two reads.
            window_.append(buffer, static_cast<std::size_t>(in_.gcount()));
            if (window_.find(text) != std::string::npos) return true;
            if (window_.size() > text.size()) window_.erase(0, window_.size() - text.size());
        }
        return false;
    }

private:
    std::filesystem::path path_;
    std::ifstream in_;
    std::string window_;
};

// The longest of the engine's frames in a stretch of time, and how many.
struct FrameBusy {
    double longest_ms = 0;
    double longest_cpu_ms = 0;  // the frame's CPU time, without waits and time off the CPU
    std::size_t frames = 0;
    std::size_t over_4ms = 0;
    std::size_t over_8ms = 0;
};

using WallClock = std::chrono::system_clock;

// From the engine's per-frame lines ("<UTC time> trace korvix_engine::frame_work:
// frame busy <ms> ms cpu <ms> ms"), logged as each frame's busy part ends, the frames that
// ended in [from, to).
FrameBusy frames_busy(const std::string& log, WallClock::time_point from, WallClock::time_point to) {
    static const std::string kMark = "korvix_engine::frame_work: frame busy ";
    FrameBusy busy;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t mark = line.find(kMark);
        if (mark == std::string::npos) continue;
        std::tm time{};
        int micros = 0;
        if (std::sscanf(line.c_str(), "%d-%d-%dT%d:%d:%d.%dZ", &time.tm_year, &time.tm_mon, &time.tm_mday, &time.tm_hour,
                        &time.tm_min, &time.tm_sec, &micros) != 7)
            continue;
        time.tm_year -= 1900;
        time.tm_mon -= 1;
        const auto ended = WallClock::from_time_t(::timegm(&time)) + std::chrono::microseconds(micros);
        if (ended < from || ended >= to) continue;
        char* rest = nullptr;
        const double ms = std::strtod(line.c_str() + mark + kMark.size(), &rest);
        busy.longest_ms = std::max(busy.longest_ms, ms);
        if (const char* cpu = std::strstr(rest, " ms cpu "))
            busy.longest_cpu_ms = std::max(busy.longest_cpu_ms, std::strtod(cpu + 8, nullptr));
        ++busy.frames;
        if (ms > 4.0) ++busy.over_4ms;
        if (ms > 8.0) ++busy.over_8ms;
    }
    return busy;
}

std::string busy_text(const FrameBusy& busy) {
    if (busy.frames == 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", busy.longest_ms);
    return text;
}

const std::string kStatusLine = R"({"version":1,"id":"bench","action":"status","args":{}})" "\n";

// The echo server the status round trip is compared with: a thread per connection.
// With `reply_bytes`, it answers with that many bytes (the last a line feed)
// instead of the request, so the cost of moving a status reply's bytes alone shows.
class EchoServer {
public:
    explicit EchoServer(std::string path, std::size_t reply_bytes = 0) : path_(std::move(path)) {
        // Shared with the connection threads, which may outlive the server by a few instructions.
        auto fixed_reply = std::make_shared<const std::string>(reply_bytes > 0 ? std::string(reply_bytes - 1, 'x') + '\n' : "");
        listener_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path_.c_str(), sizeof address.sun_path - 1);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 64);
        accepter_ = std::thread([this, fixed_reply] {
            for (;;) {
                const int fd = ::accept(listener_, nullptr, nullptr);
                if (fd < 0) return;
                std::thread([fd, fixed_reply] {
                    std::string line;
                    char buffer[4096];
                    while (line.find('\n') == std::string::npos) {
                        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                        if (n <= 0) break;
                        line.append(buffer, static_cast<std::size_t>(n));
                    }
                    const std::string& reply = fixed_reply->empty() ? line : *fixed_reply;
                    for (std::size_t sent = 0; sent < reply.size();) {
                        const ssize_t n = ::send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                        if (n <= 0) break;
                        sent += static_cast<std::size_t>(n);
                    }
                    ::close(fd);
                }).detach();
            }
        });
    }
    ~EchoServer() {
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        accepter_.join();
        ::unlink(path_.c_str());
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int listener_ = -1;
    std::thread accepter_;
};

struct Latency {
    double median_ms = 0;
    double longest_ms = 0;
    std::size_t count = 0;
    std::size_t over_8ms = 0;
};

Latency summarise(std::vector<double> samples) {
    Latency latency;
    if (samples.empty()) return latency;
    std::sort(samples.begin(), samples.end());
    latency.median_ms = samples[samples.size() / 2];
    latency.longest_ms = samples.back();
    latency.count = samples.size();
    latency.over_8ms = std::size_t(samples.end() - std::upper_bound(samples.begin(), samples.end(), 8.0));
    return latency;
}

// Round trips to each server by turns, `count` to each or until `until`, one
// result per server: on a shared machine a busy spell then weighs on every
// server alike instead of on whichever was being timed. While idle, a stall
// only the engine sees is the engine's; one the echo server sees too is the
// machine's.
std::vector<Latency> probe_by_turns(const std::vector<std::string>& paths, const std::string& line,
                                    std::size_t count, Clock::time_point until) {
    std::vector<std::vector<double>> samples(paths.size());
    std::string reply;
    bool failed = false;
    for (std::size_t round = 0; round < count && !failed && Clock::now() < until; ++round) {
        for (std::size_t i = 0; i < paths.size() && !failed; ++i) {
            const auto start = Clock::now();
            failed = !round_trip(paths[i], line, reply);
            if (!failed) samples[i].push_back(ms_since(start));
        }
    }
    std::vector<Latency> latencies;
    for (std::vector<double>& taken : samples) latencies.push_back(summarise(std::move(taken)));
    return latencies;
}


struct Figures {
    double startup_ms = -1;
    std::uint64_t startup_calls = 0;  // desktop calls made until every window was found
    std::map<std::string, std::uint64_t> startup_by_call;  // the same, by call
    double idle_cpu_percent = -1;
    double cpu_per_status_ms = -1;  // engine CPU time per status request (clock ticks: coarse)
    Latency status, echo, echo_sized, idle_stall, idle_echo, swipe_stall;
    FrameBusy idle_busy, swipe_busy;  // the engine's own frames
    double rss_started_mb = -1;   // once start-up has settled
    double rss_before_mb = -1;    // after the other phases, before the run of requests
    double rss_first_mb = -1;     // after the first 1,000 of them (or all, if fewer)
    double rss_after_mb = -1;     // after all of them
    std::size_t requests = 0;     // status requests answered in that run
    double stop_ms = -1;
    std::string failure;
};

std::string engine_program = KORVIX_ENGINE_PROGRAM;
std::size_t memory_requests = 10000;

Figures measure(int windows, double idle_seconds, bool startup_only = false) {
    Figures figures;
    korvix_engine::formats::testing::ScratchFolder scratch;
    const std::string world_file = (scratch / "world.json").string();
    std::ofstream(world_file) << korvix::e2e::world_of_windows(windows);
    DesktopDaemon desktop(world_file);
    if (!desktop.ready()) {
        figures.failure = "korvix-sim did not start: " + desktop.daemon_errors();
        return figures;
    }
    // Three-finger swipes scroll the strip only with trackpad gestures on; without
    // them "swipe max" would time an idle engine.
    std::filesystem::create_directories(desktop.config.parent_path());
    std::filesystem::permissions(desktop.config.parent_path(), std::filesystem::perms::owner_all);
    std::ofstream(desktop.config) << R"({"trackpadGestures":true,"gestureFingers":3})";
    const auto launched = Clock::now();
    std::vector<std::string> environment = {"KORVIX_SIM_SOCKET=" + desktop.socket.string(), "KORVIX_IGNORE_PARENT=1",
                                            "KORVIX_STATE_PATH=" + (scratch / "session.json").string()};
    // Each frame's busy time in the log; not while start-up alone is timed.
    if (!startup_only) environment.push_back("SPDLOG_LEVEL=info,korvix_engine::frame_work=trace");
    auto engine = std::make_unique<Child>(
        std::vector<std::string>{engine_program, "run", "--socket", desktop.engine_socket.string(), "--config",
                                 desktop.config.string()},
        environment, desktop.folder / "engine");
    const std::string socket = desktop.engine_socket.string();
    const std::string found = "Initialization: found " + std::to_string(windows) + " windows";
    LogWatch log(desktop.folder / "engine.err");
    const bool all_in =
        korvix::e2e::eventually([&] { return log.saw(found); }, 60s, kFinePoll) &&
        korvix::e2e::eventually([&] { return !round_trip(socket, kStatusLine).empty(); }, 10s, kFinePoll);
    if (!all_in) {
        figures.failure = "the engine did not take in every window: " + engine->err().substr(0, 2000);
        return figures;
    }
    figures.startup_ms = ms_since(launched);
    const korvix::json::Value calls = desktop.view("calls");
    if (const korvix::json::Value* total = calls.find("total");
        total && total->kind() == korvix::json::Value::Kind::Unsigned)
        figures.startup_calls = total->as_unsigned();
    if (const korvix::json::Value* by_call = calls.find("calls"); by_call && by_call->is_object())
        for (const auto& [name, count] : by_call->as_object())
            if (count.kind() == korvix::json::Value::Kind::Unsigned) figures.startup_by_call[name] = count.as_unsigned();

    if (startup_only) {
        const auto stopping = Clock::now();
        ::kill(engine->pid(), SIGTERM);
        if (engine->wait(30s, kFinePoll)) figures.stop_ms = ms_since(stopping);
        return figures;
    }
    std::this_thread::sleep_for(2s);  // let start-up's echoes settle
    figures.rss_started_mb = resident_mb(engine->pid());
    const double cpu_before = cpu_seconds(engine->pid());
    const auto idle_from = WallClock::now();
    const auto idle_start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    const double elapsed = ms_since(idle_start) / 1000;
    figures.idle_cpu_percent = (cpu_seconds(engine->pid()) - cpu_before) / elapsed * 100;

    {
        EchoServer echo((scratch / "echo.sock").string());
        EchoServer echo_sized((scratch / "echo-sized.sock").string(), round_trip(socket, kStatusLine).size());
        const double cpu_before_status = cpu_seconds(engine->pid());
        const std::vector<Latency> turns =
            probe_by_turns({socket, echo.path(), echo_sized.path()}, kStatusLine, 200, Clock::now() + 30s);
        figures.status = turns[0];
        figures.echo = turns[1];
        figures.echo_sized = turns[2];
        // The engine idles while the echo servers answer: a tick at most.
        if (figures.status.count > 0)
            figures.cpu_per_status_ms = (cpu_seconds(engine->pid()) - cpu_before_status) * 1000 / figures.status.count;
        // Idle, requests spread over more than one second, so once-a-second work shows.
        const std::vector<Latency> idle =
            probe_by_turns({socket, echo.path()}, kStatusLine, SIZE_MAX, Clock::now() + 2500ms);
        figures.idle_stall = idle[0];
        figures.idle_echo = idle[1];
    }
    const auto idle_to = WallClock::now();

    const auto swipe_from = WallClock::now();
    std::atomic<bool> swiping{true};
    std::thread swipe([&] {
        for (int i = 0; i < 3; ++i) {
            desktop.drive({"swipe", "--fingers", "3", "--dx", i % 2 ? "0.6" : "-0.6", "--steps", "40"});
            std::this_thread::sleep_for(300ms);
        }
        swiping = false;
    });
    std::vector<double> samples;
    std::string reply;
    while (swiping) {
        const auto start = Clock::now();
        if (!round_trip(socket, kStatusLine, reply)) break;
        samples.push_back(ms_since(start));
    }
    swipe.join();
    figures.swipe_stall = summarise(std::move(samples));
    const auto swipe_to = WallClock::now();
    const std::string engine_log = engine->err();
    figures.idle_busy = frames_busy(engine_log, idle_from, idle_to);
    figures.swipe_busy = frames_busy(engine_log, swipe_from, swipe_to);

    std::this_thread::sleep_for(1s);  // the last swipe's glide ends
    figures.rss_before_mb = resident_mb(engine->pid());
    for (std::size_t i = 0; i < memory_requests; ++i) {
        if (!round_trip(socket, kStatusLine, reply)) break;
        if (++figures.requests == std::min<std::size_t>(1000, memory_requests))
            figures.rss_first_mb = resident_mb(engine->pid());
    }
    figures.rss_after_mb = resident_mb(engine->pid());

    const auto stopping = Clock::now();
    ::kill(engine->pid(), SIGTERM);
    if (engine->wait(30s, kFinePoll)) figures.stop_ms = ms_since(stopping);
    return figures;
}

double ratio(double large, double small) { return small > 0 ? large / small : 0; }

// The start-up calls per window by call, most first; calls made less than once
// per hundred windows are summed as one line.
void print_calls_per_window(int windows, const std::map<std::string, std::uint64_t>& calls) {
    std::vector<std::pair<std::uint64_t, std::string>> lines;
    std::uint64_t rest = 0, total = 0;
    for (const auto& [name, count] : calls) {
        total += count;
        if (count * 100 >= std::uint64_t(windows))
            lines.emplace_back(count, name);
        else
            rest += count;
    }
    std::sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::printf("  start-up calls per window at %d windows: %.3f\n", windows, double(total) / windows);
    for (const auto& [count, name] : lines) std::printf("  %9.3f  %s\n", double(count) / windows, name.c_str());
    std::printf("  %9.3f  (%s)\n", double(rest) / windows, "each under 0.01 a window");
}

}  // namespace

int main(int argc, char** argv) {
    double idle_seconds = 10;
    std::vector<int> sizes = {10, 100, 1000};
    bool startup_only = false;
    bool calls_by_name = false;
    int rounds = 1;
    std::vector<std::string> engines;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--engine") {
            std::stringstream list(argv[i + 1]);
            for (std::string path; std::getline(list, path, ',');) engines.push_back(path);
        }
        if (option == "--only") startup_only = std::string(argv[i + 1]) == "startup";
        if (option == "--calls") calls_by_name = std::string(argv[i + 1]) == "on";
        if (option == "--rounds") rounds = std::max(1, std::stoi(argv[i + 1]));
        if (option == "--requests") memory_requests = std::stoul(argv[i + 1]);
        if (option == "--seconds") idle_seconds = std::stod(argv[i + 1]);
        if (option == "--sizes") {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string size; std::getline(list, size, ',');) sizes.push_back(std::stoi(size));
        }
    }
    if (engines.empty()) engines.push_back(engine_program);
    if (startup_only) {
        std::printf("%6s %8s %-40s %10s %11s %9s\n", "round", "windows", "engine", "start ms", "start calls", "stop ms");
        for (int round = 1; round <= rounds; ++round)
            for (int windows : sizes)
                for (const std::string& engine : engines) {
                    engine_program = engine;
                    const Figures f = measure(windows, 0, true);
                    if (!f.failure.empty())
                        std::printf("%6d %8d %-40s failed: %s\n", round, windows, engine.c_str(), f.failure.c_str());
                    else
                        std::printf("%6d %8d %-40s %10.1f %11llu %9.1f\n", round, windows, engine.c_str(), f.startup_ms,
                                    static_cast<unsigned long long>(f.startup_calls), f.stop_ms);
                    if (f.failure.empty() && calls_by_name) print_calls_per_window(windows, f.startup_by_call);
                    std::fflush(stdout);
                }
        return 0;
    }
    engine_program = engines.front();
    std::map<int, Figures> results;
    std::printf("%8s %10s %11s %9s %11s %11s %11s %11s %11s %11s %11s %12s %11s %9s\n", "windows", "start ms",
                "start calls", "idle CPU", "status ms", "max ms", "echo ms", "sized echo", "idle max", "idle echo",
                "idle busy", "swipe max", "swipe busy", "stop ms");
    for (int windows : sizes) {
        const Figures f = measure(windows, idle_seconds);
        if (!f.failure.empty()) {
            std::printf("%8d failed: %s\n", windows, f.failure.c_str());
            continue;
        }
        std::printf("%8d %10.1f %11llu %8.2f%% %11.3f %11.3f %11.3f %11.3f %11.3f %11.3f %11s %12.3f %11s %9.1f\n",
                    windows, f.startup_ms, static_cast<unsigned long long>(f.startup_calls), f.idle_cpu_percent,
                    f.status.median_ms, f.status.longest_ms, f.echo.median_ms, f.echo_sized.median_ms,
                    f.idle_stall.longest_ms, f.idle_echo.longest_ms, busy_text(f.idle_busy).c_str(),
                    f.swipe_stall.longest_ms, busy_text(f.swipe_busy).c_str(), f.stop_ms);
        std::fflush(stdout);
        results[windows] = f;
    }
    if (results.count(10) && results.count(1000)) {
        const Figures& small = results[10];
        const Figures& large = results[1000];
        std::printf("1000 over 10: start-up %.2f, idle CPU %.2f, status %.2f, stop %.2f\n",
                    ratio(large.startup_ms, small.startup_ms), ratio(large.idle_cpu_percent, small.idle_cpu_percent),
                    ratio(large.status.median_ms, small.status.median_ms), ratio(large.stop_ms, small.stop_ms));
    }
    for (const auto& [windows, f] : results)
        std::printf("engine resident MB at %d windows: started %.1f, before the requests %.1f, after 1,000 %.1f, "
                    "after %zu %.1f\n",
                    windows, f.rss_started_mb, f.rss_before_mb, f.rss_first_mb, f.requests, f.rss_after_mb);
    for (const auto& [windows, f] : results)
        std::printf("engine CPU per status request at %d windows: %.3f ms\n", windows, f.cpu_per_status_ms);
    for (const auto& [windows, f] : results)
        std::printf("status over echo at %d windows: %.2f (over an echo of the reply's size: %.2f)\n", windows,
                    ratio(f.status.median_ms, f.echo.median_ms), ratio(f.status.median_ms, f.echo_sized.median_ms));
    for (const auto& [windows, f] : results)
        std::printf("idle round trips over 8 ms at %d windows: engine %zu of %zu, echo %zu of %zu\n", windows,
                    f.idle_stall.over_8ms, f.idle_stall.count, f.idle_echo.over_8ms, f.idle_echo.count);
    for (const auto& [windows, f] : results)
        std::printf("engine frames busy over 4 / 8 ms at %d windows: idle %zu / %zu of %zu, swiping %zu / %zu of %zu; "
                    "longest frame's CPU time: idle %.3f ms, swiping %.3f ms\n",
                    windows, f.idle_busy.over_4ms, f.idle_busy.over_8ms, f.idle_busy.frames, f.swipe_busy.over_4ms,
                    f.swipe_busy.over_8ms, f.swipe_busy.frames, f.idle_busy.longest_cpu_ms,
                    f.swipe_busy.longest_cpu_ms);
    return 0;
}
