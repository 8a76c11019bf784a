#include "app/core/strip/menu_bar_glyph.h"

#include <algorithm>
#include <vector>

namespace korvix_app::strip {

int MenuBarGlyph::shift(const engine_link::EngineState* state) {
    if (state == nullptr || !state->groups) return 0;
    using Group = engine_link::EngineState::Group;
    const auto& groups = *state->groups;
    // The column that says it is focused, else the one holding the focused window.
    auto focused = std::ranges::find_if(groups, [](const Group& group) { return group.focused; });
    if (focused == groups.end()) {
        const auto window = std::ranges::find_if(state->windows, [](const auto& w) { return w.focused; });
        if (window == state->windows.end()) return 0;
        focused = std::ranges::find_if(groups, [&](const Group& group) {
            return std::ranges::find(group.windowIds, window->id) != group.windowIds.end();
        });
        if (focused == groups.end()) return 0;
    }
    std::vector<const Group*> strip;
    for (const Group& group : groups)
        if (group.displayId == focused->displayId && group.workspace == focused->workspace) strip.push_back(&group);
    if (strip.size() < 2) return 0;
    if (strip.front() == &*focused) return -1;
    if (strip.back() == &*focused) return 1;
    return 0;
}

}  // namespace korvix_app::strip
