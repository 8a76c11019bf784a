#include "app/core/dock/port_dock_machine.h"

#include <filesystem>

namespace korvix_app::dock {

DockMachine portDockMachine(ports::ToolsPort& tools, ports::WorkspacePort& workspace) {
    DockMachine machine;
    machine.runTool = [&tools](std::string_view path, const std::vector<std::string>& arguments,
                               std::int64_t timeoutMs) {
        const ports::ToolOutcome outcome = tools.runTool(path, arguments, timeoutMs);
        return DockToolRun{outcome.exitStatus, outcome.launchFailure, outcome.stoppedAtTimeout};
    };
    machine.applicationPath = [&workspace](std::string_view bundleIdentifier) -> std::optional<std::string> {
        auto url = workspace.urlForApplication(bundleIdentifier);
        if (!url) return std::nullopt;
        // A file URL gives its path; anything else is taken as a path already.
        constexpr std::string_view scheme = "file://";
        if (url->starts_with(scheme)) url->erase(0, scheme.size());
        while (url->size() > 1 && url->back() == '/') url->pop_back();
        return url;
    };
    // The file manager shows a bundle by its folder's name.
    machine.displayName = [](std::string_view path) {
        return std::filesystem::path(std::string(path)).filename().string();
    };
    return machine;
}

}  // namespace korvix_app::dock
