// The simulated desktop under busy use for minutes on end, as long end-to-end
// runs and walks give it: `korvix-sim serve` with a world of many windows and
// the real engine on it, about 20 actions a second, each on a connection of its
// own as the driver's command line makes them (windows focused, moved, opened
// and closed, the engine's key commands, swipes, pointer moves, applications
// launched and quit, the window listing read), and the resident set of the
// desktop and of the engine once a minute. Once warm, both should stay flat.
//
//   desktop_soak_bench [--minutes 10] [--windows 300] [--rate 20] [--seed 1]
//                      [--engine PATH] [--sim PATH]

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_memory.h"
#include "sim/wire/wire_client.h"
#include "tests/e2e/desktop_daemon.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using korvix::bench::resident_mb;
using korvix::json::Array;
using korvix::json::Object;
using korvix::json::Value;

struct Options {
    double minutes = 10;
    int windows = 300;
    double rate = 20;
    unsigned seed = 1;
};

// The engine's default key commands that change the strip: focus, move and
// resize columns, full width, workspaces.
const char* const kChords[] = {"ctrl+alt+h",       "ctrl+alt+l",     "ctrl+alt+shift+h", "ctrl+alt+shift+l",
                               "ctrl+alt+equal",   "ctrl+alt+minus", "ctrl+alt+f",       "ctrl+alt+cmd+1",
                               "ctrl+alt+cmd+2",   "ctrl+alt+j",     "ctrl+alt+k",       "ctrl+alt+c"};

class Soak {
public:
    Soak(korvix::e2e::DesktopDaemon& desktop, unsigned seed) : desktop_(desktop), random_(seed) {}

    // One action, on a connection of its own; false when the desktop is gone.
    // An action may fail (a window closed meanwhile): the next one goes on.
    bool act() {
        auto connection = korvix::sim::wire::WireConnection::open(desktop_.socket.string());
        if (!connection) return false;
        auto& c = **connection;
        if (windows_.empty() || ++actions_ % 200 == 1) refresh(c);
        const int roll = pick(100);
        if (roll < 25) {
            ask(c, "drv.focus", Object::from_members({{"id", any_window()}}));
        } else if (roll < 40) {
            ask(c, "drv.key", Object::from_members({{"chord", kChords[pick(std::size(kChords))]}}));
        } else if (roll < 52) {
            const Array frame{double(pick(1200)), double(40 + pick(500)), double(300 + pick(900)),
                              double(200 + pick(600))};
            ask(c, "drv.move_window", Object::from_members({{"id", any_window()}, {"frame", frame}}));
        } else if (roll < 60) {
            ask(c, "drv.swipe", Object::from_members({{"fingers", 3}, {"dx", pick(2) ? 0.3 : -0.3}, {"steps", 10}}));
        } else if (roll < 68) {
            ask(c, "drv.pointer", Object::from_members({{"x", double(pick(1700))}, {"y", double(40 + pick(1000))}}));
        } else if (roll < 80) {
            ask(c, "drv.windows", Object());
        } else if (roll < 88) {
            if (opened_.size() < 20 && !pids_.empty()) {
                auto id = ask(c, "drv.open_window",
                                    Object::from_members({{"pid", pids_[pick(pids_.size())]},
                                                          {"title", "Soak " + std::to_string(actions_)}}));
                if (id && id->is_number()) opened_.push_back(id->as_unsigned());
            } else if (!opened_.empty()) {
                ask(c, "drv.close_window", Object::from_members({{"id", take(opened_)}}));
            }
        } else if (roll < 94) {
            ask(c, "drv.windows", Object());
            ask(c, "drv.apps", Object());
        } else {
            if (launched_.size() < 3) {
                auto pid = ask(c, "drv.launch_app",
                                     Object::from_members({{"name", "Soak App " + std::to_string(actions_)},
                                                           {"bundleId", "com.example.soak" + std::to_string(actions_)},
                                                           {"windows", 2}}));
                if (pid && pid->is_number()) launched_.push_back(pid->as_unsigned());
            } else {
                ask(c, "drv.quit_app", Object::from_members({{"pid", take(launched_)}}));
            }
        }
        return c.connected();
    }

private:
    using Connection = korvix::sim::wire::WireConnection;
    // The answer; none for an action that failed.
    static std::optional<Value> ask(Connection& c, std::string_view method, const Value& args) {
        auto answer = c.request(method, args);
        if (!answer) return std::nullopt;
        return std::move(*answer);
    }
    std::size_t pick(std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random_); }
    std::uint64_t any_window() { return windows_[pick(windows_.size())]; }
    std::uint64_t take(std::vector<std::uint64_t>& ids) {
        const std::size_t i = pick(ids.size());
        const std::uint64_t id = ids[i];
        ids.erase(ids.begin() + std::ptrdiff_t(i));
        return id;
    }
    // The windows and applications there are now.
    void refresh(Connection& c) {
        windows_.clear();
        pids_.clear();
        if (auto listed = ask(c, "drv.windows", Object()); listed && listed->is_array())
            for (const Value& window : listed->as_array())
                if (const Value* id = window.find("id")) windows_.push_back(id->as_unsigned());
        if (auto apps = ask(c, "drv.apps", Object()); apps && apps->is_array())
            for (const Value& app : apps->as_array())
                if (const Value* pid = app.find("pid")) pids_.push_back(pid->as_unsigned());
        if (windows_.empty()) windows_.push_back(0);
    }

    korvix::e2e::DesktopDaemon& desktop_;
    std::mt19937 random_;
    std::uint64_t actions_ = 0;
    std::vector<std::uint64_t> windows_, pids_, opened_, launched_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--minutes") options.minutes = std::stod(argv[i + 1]);
        if (option == "--windows") options.windows = std::stoi(argv[i + 1]);
        if (option == "--rate") options.rate = std::max(0.1, std::stod(argv[i + 1]));
        if (option == "--seed") options.seed = unsigned(std::stoul(argv[i + 1]));
    }
    korvix_engine::formats::testing::ScratchFolder scratch;
    const std::string world_file = (scratch / "world.json").string();
    std::ofstream(world_file) << korvix::e2e::world_of_windows(options.windows);
    korvix::e2e::DesktopDaemon desktop(world_file);
    if (!desktop.ready()) {
        std::fprintf(stderr, "korvix-sim did not start: %s\n", desktop.daemon_errors().c_str());
        return 1;
    }
    std::filesystem::create_directories(desktop.config.parent_path());
    std::filesystem::permissions(desktop.config.parent_path(), std::filesystem::perms::owner_all);
    std::ofstream(desktop.config) << R"({"trackpadGestures":true,"gestureFingers":3})";
    auto engine = desktop.engine();
    if (!desktop.engine_listening()) {
        std::fprintf(stderr, "the engine did not start: %s\n", engine->err().substr(0, 2000).c_str());
        return 1;
    }
    std::this_thread::sleep_for(3s);  // start-up's arranging settles

    std::printf("%7s %9s %12s %11s\n", "minute", "actions", "desktop MB", "engine MB");
    auto report = [&](double minute, std::uint64_t actions) {
        std::printf("%7.1f %9llu %12.1f %11.1f\n", minute, static_cast<unsigned long long>(actions),
                    resident_mb(desktop.pid()), resident_mb(engine->pid()));
        std::fflush(stdout);
    };
    report(0, 0);
    Soak soak(desktop, options.seed);
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / options.rate));
    const auto start = Clock::now();
    auto next = start;
    std::uint64_t actions = 0;
    for (int minute = 1; minute <= int(options.minutes); ++minute) {
        const auto minute_ends = start + std::chrono::minutes(minute);
        while (Clock::now() < minute_ends) {
            if (!soak.act()) {
                std::fprintf(stderr, "the desktop went away after %llu actions\n",
                             static_cast<unsigned long long>(actions));
                return 1;
            }
            ++actions;
            // Late actions catch up, but no more than a second's worth at once.
            next = std::max(next + step, Clock::now() - 1s);
            std::this_thread::sleep_until(next);
        }
        report(minute, actions);
    }
    ::kill(engine->pid(), SIGTERM);
    engine->wait();
    return 0;
}
