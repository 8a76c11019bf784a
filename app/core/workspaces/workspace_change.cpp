/*
 * Compares two engine snapshots in stages: both must be present and running, then agree on the
 * marked display and Space, then name different workspaces. A failed stage yields no change. The
 * window that had focus in the old state is then looked up by id in the new one to settle the
 * `moved` flag.
 */
#include "app/core/workspaces/workspace_change.h"

#include <algorithm>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::workspaces {

using engine_link::EngineState;

namespace {

// The result points into `state.displays`, so it is valid while that state lives unmodified.
const EngineState::Display* markedActive(const EngineState& state) {
    auto found = std::find_if(state.displays.begin(), state.displays.end(),
                              [](const auto& d) { return d.active == true; });
    return found == state.displays.end() ? nullptr : &*found;
}

}  // namespace

std::optional<WorkspaceChange> WorkspaceChange::detect(const EngineState* old, const EngineState* current) {
    if (!old || !current || !old->running || !current->running) return std::nullopt;
    const EngineState::Display* before = markedActive(*old);
    const EngineState::Display* after = markedActive(*current);
    if (!before || !after || before->id != after->id || before->spaceId != after->spaceId) return std::nullopt;
    if (!before->workspace || !after->workspace || before->workspace == after->workspace) return std::nullopt;

    WorkspaceChange change{*after->workspace, false};
    // If the display goes from 2 to 5 and the focused window does too, the result is {5, true}. If
    // the window stayed on 2 or is gone, it is {5, false}.
    auto focused = std::find_if(old->windows.begin(), old->windows.end(), [](const auto& w) { return w.focused; });
    if (focused == old->windows.end() || focused->workspace != before->workspace) return change;
    auto again = std::find_if(current->windows.begin(), current->windows.end(),
                              [&](const auto& w) { return w.id == focused->id; });
    change.moved = again != current->windows.end() && again->workspace == after->workspace;
    return change;
}

}  // namespace korvix_app::workspaces
