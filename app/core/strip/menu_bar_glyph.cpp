/*
 * Narrows the state's groups to those sharing display and workspace with the first focused one,
 * sorts them along the strip and reads the answer from where the focused one lands.
 */
#include "app/core/strip/menu_bar_glyph.h"

#include <algorithm>
#include <vector>

namespace korvix_app::strip {

int MenuBarGlyph::shift(const engine_link::EngineState* state) {
    if (state == nullptr || !state->groups) return 0;
    using Group = engine_link::EngineState::Group;
    const auto& groups = *state->groups;
    const auto focused = std::ranges::find_if(groups, [](const Group& group) { return group.focused; });
    if (focused == groups.end()) return 0;
    std::vector<const Group*> strip;
    for (const Group& group : groups)
        if (group.displayId == focused->displayId && group.workspace == focused->workspace) strip.push_back(&group);
    // A lone column would otherwise count as the first and give -1.
    if (strip.size() < 2) return 0;
    // Along the strip: x on a horizontal one, y on a vertical one; ties keep the state's order.
    std::ranges::stable_sort(strip, {}, [](const Group* group) { return group->frame.x + group->frame.y; });
    // Searched again because sorting moved the entries; the focused group was collected above, so
    // it is found.
    const auto first = std::ranges::find_if(strip, [](const Group* group) { return group->focused; });
    if (first == strip.begin()) return -1;
    if (first == strip.end() - 1) return 1;
    return 0;
}

}  // namespace korvix_app::strip
