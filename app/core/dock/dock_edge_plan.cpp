/*
 * Reduces the engine's state to one wish for the Dock's edge: the pointer overload works out the
 * main display's direction and leaves the decision to the flag overload.
 */
#include "app/core/dock/dock_edge_plan.h"

namespace korvix_app::dock {

using engine_link::EngineState;

DockEdgePlan::Want DockEdgePlan::want(bool running, bool paused, bool moveDock, bool mainDisplayVertical) {
    if (!running || !moveDock) return Want::original;
    // The pause is tested second, so a stopped engine or a switched-off setting still sends the
    // Dock back during a pause.
    if (paused) return Want::leave;
    return mainDisplayVertical ? Want::left : Want::original;
}

DockEdgePlan::Want DockEdgePlan::want(const EngineState* state, bool moveDock) {
    if (state == nullptr) return Want::original;
    return want(state->running, state->paused, moveDock, mainDisplayIsVertical(*state));
}

bool DockEdgePlan::mainDisplayIsVertical(const EngineState& state) {
    if (state.displays.empty()) {
        return (!state.layoutMode || *state.layoutMode == settings::LayoutMode::strip) && state.axis == "vertical";
    }
    const EngineState::Display* main = &state.displays.front();
    for (const auto& display : state.displays) {
        if (display.x.value_or(0) == 0 && display.y.value_or(0) == 0) {
            main = &display;
            break;
        }
    }
    if (!main->enabled) return false;
    // The display's own layout mode wins over the engine-wide one; with neither set, the strip is
    // assumed.
    const auto mode = main->layoutMode ? main->layoutMode : state.layoutMode;
    if (mode && *mode != settings::LayoutMode::strip) return false;
    return main->axis == "vertical";
}

}  // namespace korvix_app::dock
