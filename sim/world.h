#pragma once
// What a simulated desktop starts with: displays, the Dock, system switches and
// the applications with their windows. Built in ("empty", "default") or read
// from a JSON file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/platform/macos/types.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;

enum class DockEdge { Bottom, Left, Right, Hidden };

struct DisplaySpec {
    macos::Rect bounds{{0, 0}, {1728, 1117}};  // global points, top-left origin
    double menu_bar_height = 37;
    double safe_area_top = 0;
    double scale = 2;
    int spaces = 1;  // user Spaces made at start
    bool built_in = false;  // the laptop's own screen (CGDisplayIsBuiltin); a world has at most one
};

struct WindowSpec {
    std::string title;
    std::optional<macos::Rect> frame;  // none: the desktop places it
    macos::Size min_size{100, 50};
    std::optional<macos::Size> max_size;
    std::string role = "AXWindow";
    std::string subrole = "AXStandardWindow";
    std::string identifier;
    bool resizable = true;
    bool minimized = false;
};

struct AppSpec {
    std::string bundle_id;
    std::string name;
    int activation_policy = macos::activation_policy::regular;
    bool finished_launching = true;
    bool ax_ready = true;
    // Late readiness: seconds after the launch at which a still-launching app finishes
    // launching, and at which an app that is not yet ready for Accessibility becomes so.
    double finish_launching_after = 0;
    double ax_ready_after = 0;
    std::optional<std::uint32_t> color;  // 0xRRGGBB for pictures; none: derived from the name
    std::vector<WindowSpec> windows;
};

struct WorldSpec {
    std::vector<DisplaySpec> displays;
    DockEdge dock_edge = DockEdge::Hidden;
    double dock_size = 0;
    bool trusted = true;
    bool separate_spaces = true;
    bool dark = false;
    bool low_power = false;
    int os_major_version = 15;
    std::vector<AppSpec> apps;
};

// One built-in 1728x1117 display (a laptop's) with a 37-point menu bar, the
// Dock hidden (its auto-hide preference on), trust and separate Spaces on, no
// application besides the Dock.
WorldSpec empty_world();
// The empty world plus a Finder-like app and a few apps with windows.
WorldSpec default_world();
// A world from JSON text (see world_file_format in world.cpp for the keys).
korvix::Result<WorldSpec> parse_world(std::string_view json_text);
// "empty", "default" or a path to a JSON file.
korvix::Result<WorldSpec> load_world(std::string_view name_or_path);

}  // namespace korvix::sim
