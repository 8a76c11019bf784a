/*
 * Answers the application's workspace calls out of the simulated desktop's state and lets them
 * change it. Each SimAppWorkspace method first takes the world from client_, then reads or edits
 * its process list and its app section. The runningApplication methods share running_of to
 * describe a process, while applicationName and applicationIcon share known_app to resolve an
 * identifier. openApplication is the one method here that adds a process, and terminate passes a
 * quit request to the world.
 */
#include <algorithm>
#include <cmath>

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
        // The installed path wins. A bundled process with no installed entry gets a path made from
        // its name, so "Notes" yields "/Applications/Notes.app"; without a bundle identifier the
        // URL stays unset.
        auto it = s.app.installed.find(*p.bundle_id);
        app.bundleURL = it != s.app.installed.end() ? it->second.path : "/Applications/" + p.name + ".app";
    }
    app.activationPolicy = app_ports::ActivationPolicy(p.activation_policy);
    app.finishedLaunching = p.finished_launching;
    app.active = s.frontmost(p.pid);
    return app;
}

// The application's installed entry, or the one a running process stands for.
std::optional<InstalledApp> known_app(const SimDesktop::Impl& s, std::string_view bundle_id) {
    if (auto it = s.app.installed.find(bundle_id); it != s.app.installed.end()) return it->second;
    // This scan ignores has_running_application, so it can name a process that
    // runningApplications() leaves out. The entry it builds sets only identifier, name and path;
    // has_icon keeps its default.
    for (const auto& [pid, p] : s.processes)
        if (p.bundle_id == bundle_id) return InstalledApp{std::string(bundle_id), p.name, "/Applications/" + p.name + ".app"};
    return std::nullopt;
}

// A 64 x 64 icon of the application's own, the same on every run: a rounded
// square in a colour taken from its identifier, lighter towards the top, with a
// pale disc in the middle.
app_ports::ApplicationIcon generated_icon(std::string_view bundle_id) {
    // This is the 32-bit FNV-1a hash; the unsigned multiplication wraps by design, which keeps the
    // colour the same on every platform.
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : bundle_id) h = (h ^ ch) * 16777619u;
    // Seven bits from each of the three low bytes put every channel between 60 and 187.
    const int r0 = 60 + int(h & 0x7f), g0 = 60 + int((h >> 8) & 0x7f), b0 = 60 + int((h >> 16) & 0x7f);
    constexpr int size = 64;
    constexpr double radius = 14, inset = 4;
    // All bytes start at zero, so pixels skipped below stay fully transparent.
    app_ports::ApplicationIcon icon{size, size, std::vector<std::uint8_t>(std::size_t(size) * size * 4, 0)};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distance outside the rounded square (negative inside).
            const double cx = std::clamp(x + 0.5, inset + radius, size - inset - radius);
            const double cy = std::clamp(y + 0.5, inset + radius, size - inset - radius);
            // cx and cy are the pixel centre clamped to 18..46, the square that remains once inset
            // and radius are taken off. Pixel (7, 8) has its centre 10.5 and 9.5 away from (18,
            // 18), a distance of 14.16, so outside is 0.16, coverage 0.34 and alpha 87.
            const double outside = std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius;
            const double coverage = std::clamp(0.5 - outside, 0.0, 1.0);
            if (coverage <= 0) continue;
            // The factor falls from 1.25 in the top row to about 0.76 in the bottom one; the
            // brightest channel, 187, reaches 233.75 and so stays below the cap.
            const double light = 1.25 - 0.5 * y / size;
            const bool disc = std::hypot(x + 0.5 - size / 2.0, y + 0.5 - size / 2.0) < 13;
            std::uint8_t* px = &icon.rgba[(std::size_t(y) * size + std::size_t(x)) * 4];
            px[0] = std::uint8_t(disc ? 245 : std::min(255.0, r0 * light));
            px[1] = std::uint8_t(disc ? 245 : std::min(255.0, g0 * light));
            px[2] = std::uint8_t(disc ? 240 : std::min(255.0, b0 * light));
            // Only alpha carries the edge coverage; the colour channels are not multiplied by it.
            px[3] = std::uint8_t(std::lround(255 * coverage));
        }
    return icon;
}

}  // namespace

bool SimAppWorkspace::openURL(std::string_view url) {
    auto s = client_.world();
    // The failure is asked for before the URL is recorded, so opened_urls holds only the URLs that
    // were accepted.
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
    // An unknown pid and a process without a running application get the same empty answer.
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
    // Only installed applications count here; one known merely from a running process has a name
    // through applicationName() but no URL.
    auto it = s->app.installed.find(bundleID);
    if (it == s->app.installed.end()) return std::nullopt;
    return it->second.path;
}

app_ports::OpenApplicationResult SimAppWorkspace::openApplication(std::string_view url, bool activates) {
    auto s = client_.world();
    const InstalledApp* installed = nullptr;
    // The path must match exactly, trailing slash included. The loop runs to the end, so if two
    // entries share a path the later one is used. The pointer refers to the map's own entry, which
    // must stay in place until the window title is set below.
    for (const auto& [id, app] : s->app.installed)
        if (app.path == url) installed = &app;
    if (!installed) return {std::nullopt, "The application “" + std::string(url) + "” could not be found."};
    // This comes before the search for a running process, so a failure also refuses an application
    // that is already open.
    if (auto code = s->failure("NSWorkspace.openApplication", installed->bundle_id))
        return {std::nullopt, "The application could not be launched (" + std::to_string(*code) + ")."};
    // A running application is reused: no second process, launch event or window, and activation
    // names window 0 since none was made.
    for (const auto& [pid, p] : s->processes)
        if (p.bundle_id == installed->bundle_id && p.has_running_application) {
            if (activates) s->activate(pid, 0);
            return {pid, std::nullopt};
        }
    AppSpec spec;
    spec.bundle_id = installed->bundle_id;
    spec.name = installed->name;
    macos::Pid pid = s->add_process(spec, false);
    // The process must exist first, because the event carries its psn. The window follows, then
    // its AXCreated notification, and focused_window is set before activate() is called with the
    // same window.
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
    // True means that the application was found and asked, not that it has ended.
    s->request_quit(pid);
    return true;
}

app_ports::DisplayOptions SimAppWorkspace::displayOptions() {
    auto s = client_.world_to_read();
    app_ports::DisplayOptions options = s->app.display_options;
    // The world's own dark setting overrides whatever the stored options hold.
    options.darkAppearance = s->dark;
    return options;
}

bool SimAppWorkspace::isVoiceOverEnabled() {
    auto s = client_.world_to_read();
    return s->app.voice_over;
}

std::optional<std::string> SimAppWorkspace::applicationName(std::string_view bundleID) {
    auto s = client_.world();
    // Counted before the lookup, so identifiers that turn out to be unknown are counted as well.
    ++s->app.name_lookups[std::string(bundleID)];
    auto app = known_app(*s, bundleID);
    if (!app) return std::nullopt;
    return app->name;
}

std::optional<app_ports::ApplicationIcon> SimAppWorkspace::applicationIcon(std::string_view bundleID) {
    auto s = client_.world();
    ++s->app.icon_lookups[std::string(bundleID)];
    auto app = known_app(*s, bundleID);
    if (!app || !app->has_icon) return std::nullopt;
    return generated_icon(bundleID);
}

std::optional<std::string> SimAppWorkspace::bundleIdentifier(std::string_view applicationPath) {
    auto s = client_.world_to_read();
    // Trailing slashes are dropped, so "/Applications/Notes.app/" matches the stored path without
    // one. The size test leaves a lone "/" intact and keeps back() off an empty view.
    std::string_view path = applicationPath;
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    for (const auto& [id, app] : s->app.installed)
        if (app.path == path) return app.bundle_id;
    return std::nullopt;
}

}  // namespace korvix::sim
