#pragma once
// The desk code's only way to other applications and the machine: which
// applications run (those with a Dock icon), whether one is installed,
// opening one in the background, asking one to quit (never forcing it),
// reading window titles, and when the machine last started. The program fills
// it from the workspace; tests stand in for it.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/desks/desk_matcher.h"
#include "app/core/engine_link/engine_state.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/task.h"

namespace korvix_app::desks {

struct DeskSystem {
    std::function<std::set<std::string, std::less<>>()> runningApps = [] {
        return std::set<std::string, std::less<>>{};
    };
    std::function<bool(const std::string&)> isInstalled = [](const std::string&) { return false; };
    // Opens without activating; whether it opened.
    std::function<runtime::Task<bool>(std::string)> launch = [](std::string) -> runtime::Task<bool> {
        co_return false;
    };
    // The normal quit request; returns at once.
    std::function<void(const std::string&)> terminate = [](const std::string&) {};
    std::function<runtime::Task<WindowTitleMap>(std::vector<engine_link::EngineState::ManagedWindow>)> titles =
        [](std::vector<engine_link::EngineState::ManagedWindow>) -> runtime::Task<WindowTitleMap> { co_return WindowTitleMap{}; };
    std::function<std::optional<runtime::WallTime>()> bootTime = [] { return std::optional<runtime::WallTime>(); };
};

}  // namespace korvix_app::desks
