#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

app_ports::RunningApplication running_of(const SimDesktop::Impl& s, const SimProcess& p) {
    app_ports::RunningApplication app;
    app.pid = p.pid;
    app.bundleIdentifier = p.bundle_id;
    app.localizedName = p.name;
    if (p.bundle_id) {
        auto it = s.app.installed.find(*p.bundle_id);
        app.bundleURL = it != s.app.installed.end() ? it->second.path : "/Applications/" + p.name + ".app";
    }
    app.activationPolicy = app_ports::ActivationPolicy(p.activation_policy);
    app.finishedLaunching = p.finished_launching;
    app.active = s.front_pid == p.pid;
    return app;
}

}  // namespace

bool SimAppWorkspace::openURL(std::string_view url) {
    auto s = client_.world();
    if (s->failure("NSWorkspace.openURL")) return false;
    s->app.opened_urls.emplace_back(url);
    return true;
}

void SimAppWorkspace::activateFileViewerSelecting(const std::vector<std::string>& paths) {
    auto s = client_.world();
    s->app.revealed.insert(s->app.revealed.end(), paths.begin(), paths.end());
}

std::vector<app_ports::RunningApplication> SimAppWorkspace::runningApplications() {
    auto s = client_.world();
    std::vector<app_ports::RunningApplication> out;
    for (const auto& [pid, p] : s->processes)
        if (p.has_running_application) out.push_back(running_of(*s, p));
    return out;
}

std::optional<app_ports::RunningApplication> SimAppWorkspace::runningApplication(app_ports::Pid pid) {
    auto s = client_.world();
    SimProcess* p = s->find_process(pid);
    if (!p || !p->has_running_application) return std::nullopt;
    return running_of(*s, *p);
}

std::vector<app_ports::RunningApplication> SimAppWorkspace::runningApplicationsWithBundleIdentifier(
    std::string_view bundleID) {
    auto s = client_.world();
    std::vector<app_ports::RunningApplication> out;
    for (const auto& [pid, p] : s->processes)
        if (p.has_running_application && p.bundle_id == bundleID) out.push_back(running_of(*s, p));
    return out;
}

std::optional<std::string> SimAppWorkspace::urlForApplication(std::string_view bundleID) {
    auto s = client_.world();
    auto it = s->app.installed.find(bundleID);
    if (it == s->app.installed.end()) return std::nullopt;
    return it->second.path;
}

app_ports::OpenApplicationResult SimAppWorkspace::openApplication(std::string_view url, bool activates) {
    auto s = client_.world();
    const InstalledApp* installed = nullptr;
    for (const auto& [id, app] : s->app.installed)
        if (app.path == url) installed = &app;
    if (!installed) return {std::nullopt, "The application “" + std::string(url) + "” could not be found."};
    if (auto code = s->failure("NSWorkspace.openApplication", installed->bundle_id))
        return {std::nullopt, "The application could not be launched (" + std::to_string(*code) + ")."};
    for (const auto& [pid, p] : s->processes)
        if (p.bundle_id == installed->bundle_id && p.has_running_application) {
            if (activates) s->activate(pid, 0);
            return {pid, std::nullopt};
        }
    AppSpec spec;
    spec.bundle_id = installed->bundle_id;
    spec.name = installed->name;
    macos::Pid pid = s->add_process(spec, false);
    s->emit_carbon(macos::app_event_kind::launched, s->processes.at(pid).psn);
    // A freshly launched application opens one window.
    WindowSpec window;
    window.title = installed->name;
    macos::WindowId id = s->add_window(pid, window);
    s->emit_app_ax(pid, "AXCreated", s->find_window(id));
    s->processes.at(pid).focused_window = id;
    if (activates) s->activate(pid, id);
    return {pid, std::nullopt};
}

bool SimAppWorkspace::terminate(app_ports::Pid pid) {
    auto s = client_.world();
    SimProcess* p = s->find_process(pid);
    if (!p || !p->has_running_application) return false;
    s->request_quit(pid);
    return true;
}

app_ports::DisplayOptions SimAppWorkspace::displayOptions() {
    auto s = client_.world();
    return s->app.display_options;
}

}  // namespace korvix::sim
