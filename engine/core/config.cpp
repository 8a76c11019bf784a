/*
 * Resolves settings by looking from the most specific place to the most general: the workspace's
 * entry, then the display's, then the global value. For display 1 and space 5 the keys tried are
 * "1:5" and then "1".
 */
#include "engine/core/config.h"

#include <algorithm>
#include <string>

namespace korvix_engine::core {

std::string workspace_key(std::uint32_t display, std::uint64_t space) {
    return std::to_string(display) + ":" + std::to_string(space);
}

bool Config::display_enabled(std::uint32_t display) const {
    return enabled_displays.empty() ||
           std::find(enabled_displays.begin(), enabled_displays.end(), display) !=
               enabled_displays.end();
}

LayoutAxis Config::axis_for_display(std::uint32_t display) const {
    auto it = display_axes.find(std::to_string(display));
    return it != display_axes.end() ? it->second : axis;
}

LayoutAxis Config::axis_for_workspace(std::uint32_t display, std::uint64_t space) const {
    auto it = workspace_axes.find(workspace_key(display, space));
    // Falling back through axis_for_display keeps the display's own axis ahead of the global one.
    return it != workspace_axes.end() ? it->second : axis_for_display(display);
}

LayoutPolicy Config::layout_for_workspace(std::uint32_t display, std::uint64_t space) const {
    if (auto it = workspace_layouts.find(workspace_key(display, space)); it != workspace_layouts.end()) {
        // An entry is taken whole: its slots come with its mode and are not mixed with the
        // display's or global ones.
        return it->second;
    }
    if (auto it = display_layouts.find(std::to_string(display)); it != display_layouts.end()) {
        return it->second;
    }
    return {layout_mode, layout_slots};
}

}  // namespace korvix_engine::core
