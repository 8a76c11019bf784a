#pragma once
// `korvix-sim serve` in a private folder, with the engine's files beside it:
// the desktop the end-to-end tests drive with `korvix-sim` commands and run the
// real engine against.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/engine_link/engine_service.h"
#include "base/json/reader.h"
#include "base/json/value.h"
#include "engine/formats/tests/scratch_folder.h"
#include "sim/world_of_windows.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_listing.h"

namespace korvix::e2e {

using korvix::sim::world_of_windows;

// Port calls by call, as `korvix-sim calls` counts them.
using CallCounts = std::map<std::string, std::uint64_t>;

// The engine's once-a-second checks among the calls (whether it may still
// arrange windows): one for every second of its frames, whatever else it does.
inline std::uint64_t engine_checks(const CallCounts& calls) {
    const auto found = calls.find("accessibility.is_process_trusted");
    return found == calls.end() ? 0 : found->second;
}

// The changes made to windows among the calls: moves, sizes, raises.
inline std::uint64_t window_changes(const CallCounts& calls) {
    std::uint64_t changes = 0;
    for (const auto& [name, count] : calls)
        if (name.starts_with("accessibility.set_attribute_value") || name.starts_with("accessibility.perform_action"))
            changes += count;
    return changes;
}

// How many of the engine's checks pass without a change before it counts as
// at rest: three, so that more than a second of its frames lies between the
// first and the last, however slowly they came.
constexpr std::uint64_t kChecksAtRest = 3;

// A sanitizer build on a busy machine can take longer than a Mac to start the
// engine, answer a request or check a configuration: Korvix, however it is
// started, waits for its engine as long as a test waits (its usual longest
// wait, eight seconds, stretched to the tests' own deadline).
inline std::string engine_patience() {
    using korvix_app::engine_link::EnginePlaces;
    constexpr auto usual = korvix_app::engine_link::EngineService::readinessLimit;
    const auto factor = (korvix::testing::give_up_after() + usual - std::chrono::seconds(1)) / usual;
    return std::string(EnginePlaces::patienceVariable) + "=" +
           std::to_string(std::clamp<std::int64_t>(factor, 1, EnginePlaces::mostPatience));
}

class DesktopDaemon {
public:
    // `world`: "empty", "default" or a JSON world file.
    explicit DesktopDaemon(const std::string& world = "default") {
        daemon_ = std::make_unique<Child>(
            std::vector<std::string>{KORVIX_SIM_PROGRAM, "serve", "--socket", socket.string(), "--world", world},
            std::vector<std::string>{engine_patience()}, folder / "sim");
        // The line comes once the socket listens.
        ready_ = eventually([&] { return daemon_->out().find("serving") != std::string::npos; });
    }
    ~DesktopDaemon() {
        if (ready_) drive({"stop"});
        daemon_->wait();
    }

    bool ready() const { return ready_; }
    pid_t pid() const { return daemon_->pid(); }
    std::string daemon_errors() const { return daemon_->err(); }
    // A driver command: `korvix-sim --socket S ARGS...`.
    Finished drive(const std::vector<std::string>& args) {
        std::vector<std::string> argv = {KORVIX_SIM_PROGRAM, "--socket", socket.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_to_end(argv, folder / "driver");
    }
    // A JSON view (`windows`, `displays`, `apps`); null when it does not read.
    korvix::json::Value view(const std::string& name) {
        auto value = korvix::json::parse_value(drive({name}).out);
        return value ? *value : korvix::json::Value();
    }
    // Window id → frame, as `korvix-sim windows` lists them.
    std::map<std::uint64_t, korvix::json::Value> frames() { return window_frames(drive({"windows"}).out); }
    // The port calls the desktop's clients have made so far, by call (`korvix-sim calls`).
    CallCounts calls() {
        CallCounts counts;
        const korvix::json::Value listed = view("calls");
        if (const korvix::json::Value* by_call = listed.find("calls"); by_call && by_call->is_object())
            for (const auto& [name, count] : by_call->as_object())
                if (count.kind() == korvix::json::Value::Kind::Unsigned) counts[name] = count.as_unsigned();
        return counts;
    }
    // Waits while the engine on this desktop makes `checks` more of its
    // once-a-second checks: a wait in the engine's own time, for what it does
    // a while after a change (a read it confirms a second later), however
    // slowly its frames come; false when it stopped making them.
    bool let_engine_run(std::uint64_t checks) {
        const std::uint64_t from = engine_checks(calls());
        return eventually([&] { return engine_checks(calls()) >= from + checks; }, kBoundToCome, 100ms);
    }
    // The windows as `korvix-sim windows` lists them once the engine on this
    // desktop rests with `ready` holding of the listing; null when it never
    // did. At rest, the engine made three of its once-a-second checks (so
    // well over a second of its frames passed, however slowly they came on a
    // busy machine) and meanwhile moved, sized or raised no window, and the
    // listing stayed the same. Two equal listings in a row are no sign of
    // rest: the engine may not have had a turn between them. An engine just
    // started makes the same checks before it arranges anything, so `ready`
    // tells that it began (every window taken in, a frame changed).
    korvix::json::Value windows_at_rest(const std::function<bool(const korvix::json::Value&)>& ready = {}) {
        struct Look {
            CallCounts calls;
            korvix::json::Value windows;
        };
        std::optional<Look> quiet_since;
        korvix::json::Value rested;
        eventually([&] {
            Look now{calls(), view("windows")};
            if (!now.windows.is_array() || (ready && !ready(now.windows))) {
                quiet_since.reset();
                return false;
            }
            if (!quiet_since || window_changes(now.calls) != window_changes(quiet_since->calls) ||
                now.windows != quiet_since->windows) {
                quiet_since = std::move(now);
                return false;
            }
            if (engine_checks(now.calls) < engine_checks(quiet_since->calls) + kChecksAtRest) return false;
            rested = std::move(now.windows);
            return true;
        }, kBoundToCome, 100ms);
        return rested;
    }
    // Title → frame, from one listing.
    std::map<std::string, Box> frames_by_title() { return e2e::frames_by_title(view("windows")); }
    // The window with this title as `windows` lists it; null when there is none.
    korvix::json::Value window(const std::string& title) { return window_titled(view("windows"), title); }
    // Its id; 0 when there is none.
    std::uint64_t id_of(const std::string& title) {
        const korvix::json::Value w = window(title);
        const korvix::json::Value* id = w.find("id");
        return id ? id->as_unsigned() : 0;
    }
    Box frame_of(const std::string& title) { return Box::of(window(title).find("frame")); }
    // The window the application in front has focused, as `apps` lists it; 0 when none.
    std::uint64_t front_focused_window() {
        const korvix::json::Value apps = view("apps");
        for (const korvix::json::Value& app : apps.is_array() ? apps.as_array() : korvix::json::Array{})
            if (const korvix::json::Value* front = app.find("frontmost"); front && front->is_bool() && front->as_bool()) {
                const korvix::json::Value* focused = app.find("focusedWindow");
                return focused && focused->is_number() ? std::uint64_t(focused->as_double()) : 0;
            }
        return 0;
    }

    // The engine on this desktop, with its socket and configuration here; its
    // output goes to `name` + ".out" and ".err".
    std::unique_ptr<Child> engine(const std::string& name = "engine") {
        return std::make_unique<Child>(
            std::vector<std::string>{KORVIX_ENGINE_PROGRAM, "run", "--socket", engine_socket.string(), "--config",
                                     config.string()},
            std::vector<std::string>{"KORVIX_SIM_SOCKET=" + socket.string(), "KORVIX_IGNORE_PARENT=1"},
            folder / name);
    }
    bool engine_listening() {
        return eventually([&] { return std::filesystem::exists(engine_socket); });
    }
    // `korvix-engine request` to that engine: the reply, null when it is no JSON.
    korvix::json::Value engine_request(const std::string& action, const std::string& args = "{}") {
        const Finished done = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", engine_socket.string(),
                                          "--action", action, "--args", args},
                                         folder / "request");
        auto reply = korvix::json::parse_value(done.out);
        return reply ? *reply : korvix::json::Value();
    }
    // The state document of that engine; null while it does not answer.
    korvix::json::Value engine_state() {
        const korvix::json::Value reply = engine_request("status");
        const korvix::json::Value* state = reply.find("state");
        return state ? *state : korvix::json::Value();
    }

    korvix_engine::formats::testing::ScratchFolder folder;  // private (0700), as the daemon wants
    std::filesystem::path socket = folder / "sim.sock";
    std::filesystem::path engine_socket = folder / "engine.sock";
    std::filesystem::path config = folder / "Korvix" / "engine-config.json";

private:
    std::unique_ptr<Child> daemon_;
    bool ready_ = false;
};

// Whether the engine's service knows the action yet; the answer is kept to say why not.
inline bool engine_knows_action(const std::string& action, std::string& answer) {
    DesktopDaemon probe;
    auto engine = probe.engine();
    if (!probe.engine_listening()) return false;
    answer = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", probe.engine_socket.string(), "--action",
                         action},
                        probe.folder / "probe")
                 .out;
    return answer.find("Unknown action: " + action) == std::string::npos;
}

// Without "status" the application has nothing to link to.
inline bool engine_answers_status(std::string& answer) { return engine_knows_action("status", answer); }

}  // namespace korvix::e2e
