/*
 * Builds the desk services as a set of closures over the two ports. Each closure asks its port
 * anew when called, so nothing about applications or the boot time is cached here. The closures
 * hold the ports by reference, while the title reader is moved into the record.
 */
#include "app/core/desks/workspace_desk_system.h"

#include <cmath>

#include "app/core/desks/last_desk.h"
#include "app/core/logging/log.h"
#include "base/spdlog.h"

namespace korvix_app::desks {

DeskSystem workspaceDeskSystem(ports::WorkspacePort& workspace, ports::SystemPort& system, TitleReader titles) {
    DeskSystem desk;
    desk.runningApps = [&workspace] {
        std::set<std::string, std::less<>> running;
        for (const auto& app : workspace.runningApplications()) {
            // Skips background and accessory processes and those that have already ended, which
            // may still be in the list.
            if (app.activationPolicy != ports::ActivationPolicy::regular || app.terminated) continue;
            if (app.bundleIdentifier) running.insert(*app.bundleIdentifier);
        }
        return running;
    };
    desk.isInstalled = [&workspace](const std::string& id) { return workspace.urlForApplication(id).has_value(); };
    // The identifier is taken by value so that the coroutine owns it. The captured port reference
    // lives in the closure, which must therefore outlast the running task.
    desk.launch = [&workspace](std::string id) -> runtime::Task<bool> {
        const auto url = workspace.urlForApplication(id);
        if (!url) co_return false;
        const ports::OpenApplicationResult opened = workspace.openApplication(*url, /*activates=*/false);
        if (opened.error) {
            logging::Log::app().error("could not open {}: {}", id, *opened.error);
            co_return false;
        }
        co_return true;
    };
    desk.terminate = [&workspace](const std::string& id) {
        for (const auto& app : workspace.runningApplicationsWithBundleIdentifier(id)) workspace.terminate(app.pid);
    };
    if (titles) desk.titles = std::move(titles);
    desk.bootTime = [&system]() -> std::optional<runtime::WallTime> {
        const auto seconds = system.bootTime();
        // Refusing NaN, infinities and values outside 1 to 1e11 also keeps the casts to integers
        // below well defined.
        if (!seconds || !std::isfinite(*seconds) || *seconds < 1 || *seconds > 1e11) return std::nullopt;
        // Splits the time into whole seconds and microseconds: 1000.5 becomes 1000 and 500000.
        const double whole = std::floor(*seconds);
        return BootTime::fromTimeValue(static_cast<std::int64_t>(whole),
                                       static_cast<std::int64_t>(std::llround((*seconds - whole) * 1e6)));
    };
    return desk;
}

}  // namespace korvix_app::desks
