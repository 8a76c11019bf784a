#pragma once
// `korvix-sim serve` in a private folder, with the engine's files beside it:
// the desktop the end-to-end tests drive with `korvix-sim` commands and run the
// real engine against.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "engine/formats/tests/scratch_folder.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_listing.h"

namespace korvix::e2e {

// A world of `windows` windows on one display, four to an application, each
// application's windows side by side.
inline std::string world_of_windows(int windows) {
    std::ostringstream out;
    out << R"({"displays":[{"width":1728,"height":1117,"menuBarHeight":37}],"trusted":true,"apps":[)";
    for (int app = 0; app * 4 < windows; ++app) {
        if (app > 0) out << ',';
        out << R"({"bundleId":"com.example.app)" << app << R"(","name":"App )" << app << R"(","windows":[)";
        for (int w = 0; w < 4 && app * 4 + w < windows; ++w) {
            const int i = app * 4 + w;
            if (w > 0) out << ',';
            out << R"({"title":"Window )" << i << R"(","frame":[)" << (i % 50) * 20 << ',' << 40 + (i / 50) * 20
                << ",800,600]}";
        }
        out << "]}";
    }
    out << "]}";
    return out.str();
}

class DesktopDaemon {
public:
    // `world`: "empty", "default" or a JSON world file.
    explicit DesktopDaemon(const std::string& world = "default") {
        daemon_ = std::make_unique<Child>(
            std::vector<std::string>{KORVIX_SIM_PROGRAM, "serve", "--socket", socket.string(), "--world", world},
            std::vector<std::string>{}, folder / "sim");
        // The line comes once the socket listens.
        ready_ = eventually([&] { return daemon_->out().find("serving") != std::string::npos; });
    }
    ~DesktopDaemon() {
        if (ready_) drive({"stop"});
        daemon_->wait(5s);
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
