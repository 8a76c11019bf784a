// The tools the application runs, with their effects on the simulated system:
//   /usr/bin/killall Dock            the Dock restarts and takes its preferences
//   /usr/bin/killall WindowManager   Stage Manager restarts
//   /usr/bin/defaults write D K -bool|-int|-float|-string V, delete D K
//   /usr/bin/tccutil reset Accessibility <bundle id>   trust is withdrawn
// A tool's behaviour can be replaced (status, launch failure, hang).

#include <cstdlib>

#include "sim/app/sim_app_ports.h"
#include "sim/sim_client.h"
#include "sim/sim_desktop_impl.h"

namespace korvix::sim {

namespace {

std::string tool_name(std::string_view path) {
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// What `defaults write` makes of its typed value; none when it cannot read it.
std::optional<korvix::json::Value> defaults_value(const std::string& type, const std::string& text) {
    if (type == "-bool" || type == "-boolean") {
        if (text == "true" || text == "YES" || text == "yes" || text == "1") return korvix::json::Value(true);
        if (text == "false" || text == "NO" || text == "no" || text == "0") return korvix::json::Value(false);
        return std::nullopt;
    }
    if (type == "-int" || type == "-integer") {
        char* end = nullptr;
        long long n = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end) return std::nullopt;
        return korvix::json::Value(std::int64_t(n));
    }
    if (type == "-float") {
        char* end = nullptr;
        double d = std::strtod(text.c_str(), &end);
        if (text.empty() || *end) return std::nullopt;
        return korvix::json::Value(d);
    }
    if (type == "-string") return korvix::json::Value(text);
    return std::nullopt;
}

// The thickness of a Dock shown with a tile size, and the other way round.
constexpr double kDockMargin = 16;

// The Dock on the main display follows its preferences after a restart.
void dock_takes_preferences(SimDesktop::Impl& s) {
    auto domain = s.app.domains.find("com.apple.dock");
    SimDisplay& main = s.displays.at(s.main_display);
    DockEdge edge = DockEdge::Bottom;
    double size = main.dock_size > 0 ? main.dock_size : 64;
    if (domain != s.app.domains.end()) {
        const auto& values = domain->second;
        if (auto o = values.find("orientation"); o != values.end() && o->second.is_string()) {
            if (o->second.as_string() == "left") edge = DockEdge::Left;
            if (o->second.as_string() == "right") edge = DockEdge::Right;
        }
        if (auto t = values.find("tilesize"); t != values.end() && t->second.is_number())
            size = t->second.as_double() + kDockMargin;
        if (auto a = values.find("autohide"); a != values.end()) {
            bool hidden = a->second.is_bool() ? a->second.as_bool()
                                              : a->second.is_number() && a->second.as_double() != 0;
            if (hidden) edge = DockEdge::Hidden;
        }
    }
    main.dock_edge = edge;
    main.dock_size = edge == DockEdge::Hidden ? 0 : size;
}

}  // namespace

void SimDesktop::Impl::write_dock_preferences() {
    const SimDisplay& main = displays.at(main_display);
    auto& values = app.domains["com.apple.dock"];
    values["autohide"] = korvix::json::Value(main.dock_edge == DockEdge::Hidden);
    if (main.dock_edge == DockEdge::Hidden) return;  // it keeps the edge and size it shows with
    if (main.dock_edge == DockEdge::Bottom)
        values.erase("orientation");
    else
        values["orientation"] = korvix::json::Value(main.dock_edge == DockEdge::Left ? "left" : "right");
    values["tilesize"] = korvix::json::Value(main.dock_size - kDockMargin);
}

namespace {

// Runs the tool's effect; its exit status.
std::int32_t run_effect(SimDesktop::Impl& s, const std::string& name, const std::vector<std::string>& a) {
    if (name == "killall") {
        if (a.size() != 1) return 1;
        if (a[0] == "Dock") {
            s.restart_dock();
            // The new Dock reads its preferences as it starts.
            dock_takes_preferences(s);
            return 0;
        }
        if (a[0] == "WindowManager") return 0;
        return 1;  // "No matching processes belonging to you were found"
    }
    if (name == "defaults") {
        if (a.size() == 4 && a[0] == "write") {
            return 1;  // a value without a type is not what the application writes
        }
        if (a.size() == 5 && a[0] == "write") {
            auto value = defaults_value(a[3], a[4]);
            if (!value) return 1;
            s.app.domains[a[1]][a[2]] = std::move(*value);
            return 0;
        }
        if (a.size() == 3 && a[0] == "delete") {
            auto domain = s.app.domains.find(a[1]);
            if (domain == s.app.domains.end() || !domain->second.erase(a[2])) return 1;
            return 0;
        }
        return 1;
    }
    if (name == "tccutil") {
        if (a.size() == 3 && a[0] == "reset" && a[1] == "Accessibility") {
            s.trusted = false;
            return 0;
        }
        return 1;
    }
    return 0;
}

}  // namespace

app_ports::ToolOutcome SimAppTools::runTool(std::string_view path, const std::vector<std::string>& arguments,
                                            std::int64_t) {
    auto s = client_.world();
    std::string name = tool_name(path);
    app_ports::ToolOutcome outcome;
    ToolBehaviour behaviour;
    if (auto it = s->app.tool_behaviours.find(name); it != s->app.tool_behaviours.end()) behaviour = it->second;
    bool known = path == "/usr/bin/killall" || path == "/usr/bin/defaults" || path == "/usr/bin/tccutil";
    if (behaviour.launch_failure || !known) {
        outcome.launchFailure = behaviour.launch_failure.value_or("No such file or directory");
    } else if (behaviour.hang) {
        // It never ends on its own: the caller's time-out terminates it.
        outcome.exitStatus = 15;
        outcome.stoppedAtTimeout = true;
    } else if (behaviour.exit_status && *behaviour.exit_status != 0) {
        outcome.exitStatus = *behaviour.exit_status;  // it fails without its effect
    } else {
        outcome.exitStatus = run_effect(*s, name, arguments);
    }
    s->app.tool_runs.push_back({std::string(path), arguments, outcome});
    return outcome;
}

}  // namespace korvix::sim
