#pragma once
// What the engine Korvix runs says, asked through its socket in Korvix's
// runtime folder: its state document (now, or once it passes a test), the
// window it has focused, and the columns of the strip in view.

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json/reader.h"
#include "base/json/value.h"
#include "tests/e2e/child_process.h"
#include "tests/e2e/desktop_daemon.h"

namespace korvix::e2e {

// The state document the engine answers `action` with; none while nothing
// listens or when it refuses.
inline std::optional<json::Value> korvix_engine_state(DesktopDaemon& desktop, const std::string& action = "status",
                                                      const std::string& args = "{}") {
    const auto socket = desktop.folder / "run" / ("korvix-" + std::to_string(::getuid()) + ".sock");
    if (!std::filesystem::exists(socket)) return std::nullopt;
    const Finished reply = run_to_end({KORVIX_ENGINE_PROGRAM, "request", "--socket", socket.string(), "--action",
                                       action, "--args", args},
                                      desktop.folder / "engine-request");
    auto value = json::parse_value(reply.out);
    if (!value || !value->find("state")) return std::nullopt;
    return *value->find("state");
}

// Waits until the engine's state passes `test`.
inline bool korvix_engine_says(DesktopDaemon& desktop, const std::function<bool(const json::Value&)>& test) {
    using namespace std::chrono_literals;
    return eventually([&] {
        const auto state = korvix_engine_state(desktop);
        return state && test(*state);
    }, kBoundToCome, 50ms);
}

// The id of the window the engine has focused; 0 for none.
inline double focused_window(const json::Value& state) {
    const json::Value* windows = state.find("windows");
    for (const json::Value& window : windows && windows->is_array() ? windows->as_array() : json::Array{}) {
        const json::Value* focused = window.find("focused");
        if (focused && focused->is_bool() && focused->as_bool()) return window.find("id")->as_double();
    }
    return 0;
}

// The first window of each column of the first display's strip in view, in strip order.
inline std::vector<double> column_fronts(const json::Value& state) {
    const json::Value* displays = state.find("displays");
    const json::Value* groups = state.find("groups");
    std::vector<double> fronts;
    if (!displays || !displays->is_array() || displays->as_array().empty() || !groups || !groups->is_array())
        return fronts;
    const json::Value* shown = displays->as_array().front().find("workspace");
    for (const json::Value& group : groups->as_array()) {
        const json::Value* workspace = group.find("workspace");
        const json::Value* ids = group.find("windowIds");
        if (shown && workspace && *workspace == *shown && ids && ids->is_array() && !ids->as_array().empty())
            fronts.push_back(ids->as_array().front().as_double());
    }
    return fronts;
}

}  // namespace korvix::e2e
