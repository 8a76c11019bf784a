/*
 * Builds the starting state of a simulated desktop, either from two built-in worlds or from JSON
 * text. A file name goes through load_world to parse_world, which lays the JSON over a copy of the
 * empty world, so an absent key keeps the value that world or the spec's own default gives. A
 * Reader walks the tree from world to display, app and window, and the first problem it meets
 * becomes the whole result's error. Callers get either a complete world or a message naming the
 * place in the file, not a partly filled one.
 */
#include "sim/world.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/json/reader.h"

namespace korvix::sim {

// World file format (JSON; every key optional, unknown keys are errors):
// {
//   "displays": [{"x":0, "y":0, "width":1728, "height":1117, "menuBarHeight":37,
//                 "safeAreaTop":0, "scale":2, "spaces":1, "builtIn":false}],
//   "dock": {"edge": "hidden" | "bottom" | "left" | "right", "size": 64},
//   (the Dock's preferences, "com.apple.dock", start out saying the same)
//   "trusted": true, "separateSpaces": true, "dark": false, "lowPower": false,
//   "osMajorVersion": 15,
//   "apps": [{"bundleId": "com.example.app", "name": "App",
//             "policy": "regular" | "accessory" | "prohibited",
//             "finishedLaunching": true, "axReady": true, "color": "#3366cc",
//             "finishLaunchingAfter": 0.5, "axReadyAfter": 1.0,
//             "windows": [{"title": "…", "frame": [x, y, w, h], "minSize": [w, h],
//                          "maxSize": [w, h], "role": "AXWindow",
//                          "subrole": "AXStandardWindow", "identifier": "",
//                          "resizable": true, "minimized": false}]}]
// }

WorldSpec empty_world() {
    WorldSpec world;
    world.displays.push_back(DisplaySpec{});
    // DisplaySpec starts with built_in false, so the flag has to be set here; the size, scale and
    // menu bar height are the struct's own defaults.
    world.displays.back().built_in = true;
    return world;
}

// Extends empty_world(), so the display, Dock and switches match it and only the applications
// differ: four of them with seven windows, three belonging to Notes and two to Safari. Each window
// has a fixed frame, given as x, y, width, height, so the desktop has nothing to place by itself.
WorldSpec default_world() {
    WorldSpec world = empty_world();
    auto window = [](std::string title, double x, double y, double w, double h) {
        WindowSpec spec;
        spec.title = std::move(title);
        spec.frame = macos::Rect{{x, y}, {w, h}};
        return spec;
    };
    auto app = [](std::string bundle_id, std::string name, std::uint32_t color,
                  std::vector<WindowSpec> windows) {
        AppSpec spec;
        spec.bundle_id = std::move(bundle_id);
        spec.name = std::move(name);
        spec.color = color;
        spec.windows = std::move(windows);
        return spec;
    };
    world.apps = {
        app("com.apple.finder", "Finder", 0x4a90d9, {window("Recents", 60, 90, 760, 480)}),
        app("com.apple.Terminal", "Terminal", 0x3c3c3c,
            {window("zsh — 80×24", 880, 110, 640, 420)}),
        app("com.apple.Notes", "Notes", 0xe6b422,
            {window("Shopping", 120, 300, 520, 560), window("Ideas", 680, 420, 560, 480),
             window("Travel", 1180, 560, 480, 420)}),
        app("com.apple.Safari", "Safari", 0x2f7de1,
            {window("Start Page", 240, 160, 1100, 720),
             window("Korvix — Documentation", 420, 220, 1000, 680)}),
    };
    return world;
}

namespace {

using korvix::json::Value;

// Fills the spec structs from parsed JSON and remembers what went wrong. A Reader serves one
// parse, since error is not reset. The single-value reads below are called without looking at
// their result; a failure stays in error, and each struct's method ends with error.empty() to turn
// it into its own result. A method added here needs the same ending, or a bad value would pass
// unnoticed.
struct Reader {
    std::string error;

    // Keeps the first message only, because later checks may run on defaults left behind by an
    // earlier failure and would report a consequence instead of the cause. Returning false lets a
    // caller write return fail(...).
    bool fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }

    // Runs before any lookup in an object: it establishes that the value is an object at all, then
    // refuses a key outside the list. A misspelt "widht" is therefore an error instead of a
    // silently kept default. A new key must be added both to the caller's list and to its reads.
    bool only_keys(const Value& object, std::initializer_list<std::string_view> keys,
                   const std::string& where) {
        if (!object.is_object()) return fail(where + " must be an object");
        for (const auto& [key, value] : object.as_object()) {
            bool known = false;
            for (std::string_view k : keys) known = known || k == key;
            if (!known) return fail("unknown key \"" + key + "\" in " + where);
        }
        return true;
    }

    // Copies one optional value into out, choosing the JSON type to accept from the type of the
    // field. An absent key counts as success and leaves out alone, which is how defaults survive;
    // a value of the wrong type also leaves out alone but records an error.
    template <class T>
    bool read(const Value& object, const char* key, T& out, const std::string& where) {
        const Value* given = object.find(key);
        if (!given) return true;
        // bool is itself an integral type in C++, so it must be tested before the integral branch,
        // which would otherwise demand a number for it. For the same reason integers come before
        // the general arithmetic branch, which takes fractions.
        if constexpr (std::is_same_v<T, bool>) {
            if (!given->is_bool()) return fail(where + "." + key + " must be true or false");
            out = given->as_bool();
        } else if constexpr (std::is_integral_v<T>) {
            // Whole numbers only, and only those the field can hold.
            using Limits = std::numeric_limits<T>;
            auto kind = given->kind();
            // The range is checked before the conversion, so a number is not quietly wrapped. For
            // an int field 2147483647 is accepted and 2147483648 refused; 1.5 is neither Unsigned
            // nor Signed kind and is refused as well.
            bool fits =
                (kind == Value::Kind::Unsigned &&
                 given->as_unsigned() <= std::uint64_t(Limits::max())) ||
                (kind == Value::Kind::Signed && given->as_signed() >= std::int64_t(Limits::min()));
            if (!fits) return fail(where + "." + key + " must be a whole number");
            out = kind == Value::Kind::Unsigned ? T(given->as_unsigned()) : T(given->as_signed());
        } else if constexpr (std::is_arithmetic_v<T>) {
            if (!given->is_number()) return fail(where + "." + key + " must be a number");
            out = given->as_double();
        } else {
            if (!given->is_string()) return fail(where + "." + key + " must be text");
            out = given->as_string();
        }
        return true;
    }

    // Reads a list of exactly count numbers. On success out holds count values, so callers index
    // it without further checks; it is cleared first, which lets one vector serve several keys in
    // turn.
    bool numbers(const Value& value, std::size_t count, std::vector<double>& out,
                 const std::string& where) {
        if (!value.is_array() || value.as_array().size() != count)
            return fail(where + " must be a list of " + std::to_string(count) + " numbers");
        out.clear();
        for (const Value& v : value.as_array()) {
            if (!v.is_number()) return fail(where + " must be a list of numbers");
            out.push_back(v.as_double());
        }
        return true;
    }

    bool display(const Value& j, DisplaySpec& d, const std::string& where) {
        if (!only_keys(
                j, {"x", "y", "width", "height", "menuBarHeight", "safeAreaTop", "scale", "spaces", "builtIn"},
                where))
            return false;
        read(j, "x", d.bounds.origin.x, where);
        read(j, "y", d.bounds.origin.y, where);
        read(j, "width", d.bounds.size.width, where);
        read(j, "height", d.bounds.size.height, where);
        read(j, "menuBarHeight", d.menu_bar_height, where);
        read(j, "safeAreaTop", d.safe_area_top, where);
        read(j, "scale", d.scale, where);
        read(j, "spaces", d.spaces, where);
        read(j, "builtIn", d.built_in, where);
        // Checked on the final values, whether given or default: {"x": 1728} passes with the
        // default 1728 by 1117, while a width of 99 fails.
        if (d.bounds.size.width < 100 || d.bounds.size.height < 100)
            return fail(where + " must be at least 100 points wide and high");
        if (d.spaces < 1) return fail(where + ".spaces must be at least 1");
        return error.empty();
    }

    bool window(const Value& j, WindowSpec& w, const std::string& where) {
        if (!only_keys(j,
                       {"title", "frame", "minSize", "maxSize", "role", "subrole", "identifier",
                        "resizable", "minimized"},
                       where))
            return false;
        read(j, "title", w.title, where);
        read(j, "role", w.role, where);
        read(j, "subrole", w.subrole, where);
        read(j, "identifier", w.identifier, where);
        read(j, "resizable", w.resizable, where);
        read(j, "minimized", w.minimized, where);
        // Scratch space shared by the three lists below. A frame of [60, 90, 760, 480] becomes
        // origin (60, 90) and size 760 by 480. Without the key, frame and max_size stay empty
        // optionals and min_size keeps its default.
        std::vector<double> v;
        if (const Value* frame = j.find("frame")) {
            if (!numbers(*frame, 4, v, where + ".frame")) return false;
            w.frame = macos::Rect{{v[0], v[1]}, {v[2], v[3]}};
        }
        if (const Value* min_size = j.find("minSize")) {
            if (!numbers(*min_size, 2, v, where + ".minSize")) return false;
            w.min_size = {v[0], v[1]};
        }
        if (const Value* max_size = j.find("maxSize")) {
            if (!numbers(*max_size, 2, v, where + ".maxSize")) return false;
            w.max_size = macos::Size{v[0], v[1]};
        }
        return error.empty();
    }

    // Reads one application and then its windows, extending where on the way down, so a bad title
    // is reported as apps[0].windows[1].title.
    bool app(const Value& j, AppSpec& a, const std::string& where) {
        if (!only_keys(j,
                       {"bundleId", "name", "policy", "finishedLaunching", "axReady", "color",
                        "finishLaunchingAfter", "axReadyAfter", "windows"},
                       where))
            return false;
        read(j, "finishLaunchingAfter", a.finish_launching_after, where);
        read(j, "axReadyAfter", a.ax_ready_after, where);
        read(j, "bundleId", a.bundle_id, where);
        read(j, "name", a.name, where);
        read(j, "finishedLaunching", a.finished_launching, where);
        read(j, "axReady", a.ax_ready, where);
        // Starting from "regular" covers the missing key. If the value is not text, policy still
        // says "regular" and the chain below passes, but the recorded error fails the application
        // at the end.
        std::string policy = "regular";
        read(j, "policy", policy, where);
        if (policy == "regular")
            a.activation_policy = macos::activation_policy::regular;
        else if (policy == "accessory")
            a.activation_policy = macos::activation_policy::accessory;
        else if (policy == "prohibited")
            a.activation_policy = macos::activation_policy::prohibited;
        else
            return fail(where + ".policy must be regular, accessory or prohibited");
        std::string color;
        read(j, "color", color, where);
        // An empty text is treated like a missing key and leaves color unset. Otherwise the
        // length, the leading # and the six hex digits are all checked first, so stoul cannot
        // throw: "#3366cc" becomes 0x3366cc.
        if (!color.empty()) {
            if (color.size() != 7 || color[0] != '#' ||
                color.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
                return fail(where + ".color must look like #3366cc");
            a.color = std::uint32_t(std::stoul(color.substr(1), nullptr, 16));
        }
        // A missing name and an empty one look the same here, and both are refused. A missing
        // bundleId is accepted and leaves the identifier empty.
        if (a.name.empty()) return fail(where + ".name is required");
        if (const Value* windows = j.find("windows")) {
            if (!windows->is_array()) return fail(where + ".windows must be a list");
            for (std::size_t i = 0; i < windows->as_array().size(); ++i) {
                WindowSpec w;
                if (!window(windows->as_array()[i], w,
                            where + ".windows[" + std::to_string(i) + "]"))
                    return false;
                a.windows.push_back(std::move(w));
            }
        }
        return error.empty();
    }

    // Expects w to be preset with the starting world. The displays in the file replace the preset
    // ones, whereas applications are appended.
    bool world(const Value& j, WorldSpec& w) {
        if (!only_keys(j,
                       {"displays", "dock", "trusted", "separateSpaces", "dark", "lowPower",
                        "osMajorVersion", "apps"},
                       "the world"))
            return false;
        read(j, "trusted", w.trusted, "the world");
        read(j, "separateSpaces", w.separate_spaces, "the world");
        read(j, "dark", w.dark, "the world");
        read(j, "lowPower", w.low_power, "the world");
        read(j, "osMajorVersion", w.os_major_version, "the world");
        if (const Value* displays = j.find("displays")) {
            if (!displays->is_array() || displays->as_array().empty())
                return fail("displays must be a non-empty list");
            // The preset display goes as soon as the key is present. Since builtIn defaults to
            // false, a file that lists displays has a built-in one only if it says so.
            w.displays.clear();
            for (std::size_t i = 0; i < displays->as_array().size(); ++i) {
                DisplaySpec d;
                if (!display(displays->as_array()[i], d, "displays[" + std::to_string(i) + "]"))
                    return false;
                w.displays.push_back(d);
            }
            // These rules concern the list as a whole, so they wait until all displays are read.
            // The first display anchors the global coordinates at (0, 0), and the others are
            // positioned relative to it.
            const macos::Point& o = w.displays.front().bounds.origin;
            if (o.x != 0 || o.y != 0) return fail("the first display must be at x 0, y 0");
            if (std::count_if(w.displays.begin(), w.displays.end(), [](const DisplaySpec& d) { return d.built_in; }) > 1)
                return fail("at most one display is built in");
        }
        if (const Value* found = j.find("dock")) {
            const Value& dock = *found;
            if (!only_keys(dock, {"edge", "size"}, "dock")) return false;
            std::string edge = "hidden";
            read(dock, "edge", edge, "dock");
            read(dock, "size", w.dock_size, "dock");
            if (edge == "hidden")
                w.dock_edge = DockEdge::Hidden;
            else if (edge == "bottom")
                w.dock_edge = DockEdge::Bottom;
            else if (edge == "left")
                w.dock_edge = DockEdge::Left;
            else if (edge == "right")
                w.dock_edge = DockEdge::Right;
            else
                return fail("dock.edge must be hidden, bottom, left or right");
            // A shown Dock without a size has the system's own, 64 points.
            if (w.dock_edge != DockEdge::Hidden && !dock.find("size")) w.dock_size = 64;
            // Runs after the default size is filled in, so only an explicit size can fail. A
            // hidden Dock keeps whatever number was given, without a range check.
            if (w.dock_edge != DockEdge::Hidden && (w.dock_size < 1 || w.dock_size > 300))
                return fail("dock.size must be 1 to 300 for a shown Dock");
        }
        if (const Value* apps = j.find("apps")) {
            if (!apps->is_array()) return fail("apps must be a list");
            for (std::size_t i = 0; i < apps->as_array().size(); ++i) {
                AppSpec a;
                if (!app(apps->as_array()[i], a, "apps[" + std::to_string(i) + "]")) return false;
                w.apps.push_back(std::move(a));
            }
        }
        return error.empty();
    }
};

}  // namespace

// Syntax errors and errors in the content get different prefixes, so a message tells whether the
// JSON itself or a value in it was refused.
korvix::Result<WorldSpec> parse_world(std::string_view json_text) {
    auto j = korvix::json::parse_value(json_text);
    if (!j) return korvix::fail("the world file is not valid JSON: " + j.error().text());
    WorldSpec world = empty_world();
    Reader reader;
    if (!reader.world(*j, world)) return korvix::fail("world file: " + reader.error);
    return world;
}

korvix::Result<WorldSpec> load_world(std::string_view name_or_path) {
    // The built-in names win over files of the same name in the working directory; such a file is
    // still reachable as "./empty".
    if (name_or_path == "empty") return empty_world();
    if (name_or_path == "default") return default_world();
    std::ifstream file{std::string(name_or_path)};
    if (!file) return korvix::fail("cannot read world file " + std::string(name_or_path));
    std::stringstream text;
    text << file.rdbuf();
    return parse_world(text.str());
}

}  // namespace korvix::sim
