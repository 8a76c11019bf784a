/*
 * Turns an engine state into the snapshot the tutorial judges. Visible columns are sorted by
 * display and position, then flattened into window order, lengths and stack counts.
 */
#include "app/core/tutorial/tutorial_observation.h"

#include <algorithm>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::tutorial {

TutorialObservation TutorialObservation::of(const engine_link::EngineState& state) {
    using Group = engine_link::EngineState::Group;
    const bool vertical = state.axis == "vertical";
    std::vector<const Group*> kept;
    if (state.groups) {
        // A column whose visibility is not given counts as visible. The pointers refer into the
        // state and are used only during this call.
        for (const auto& group : *state.groups)
            if (group.visible.value_or(true)) kept.push_back(&group);
    }
    const auto along = [vertical](const Group* g) { return vertical ? g->frame.y : g->frame.x; };
    // The sort is stable, so columns at equal positions keep their listed order.
    std::stable_sort(kept.begin(), kept.end(), [&](const Group* a, const Group* b) {
        if (a->displayId != b->displayId) return a->displayId < b->displayId;
        return along(a) < along(b);
    });

    TutorialObservation observation;
    for (const Group* group : kept) {
        for (std::int64_t id : group->windowIds) {
            observation.order.push_back(id);
            observation.lengths[id] = vertical ? group->frame.height : group->frame.width;
        }
        // A tabbed column with a single window adds to neither count.
        if (group->windowIds.size() > 1) {
            ++observation.stackedGroups;
            if (group->tabbed) ++observation.tabbedGroups;
        }
    }
    for (const auto& window : state.windows) {
        if (window.focused) {
            observation.focusedWindowID = window.id;
            break;
        }
    }
    return observation;
}

}  // namespace korvix_app::tutorial
