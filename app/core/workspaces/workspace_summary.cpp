/*
 * Reduces an engine state to one display's current and occupied workspaces, then answers questions
 * from that copy. make() fills the summary, and chips() derives the row that chipsInUse() filters.
 * Names are looked up in the map handed to make(), so the summary needs no further access to the
 * engine state.
 */
#include "app/core/workspaces/workspace_summary.h"

#include <algorithm>

#include "app/core/engine_link/engine_state.h"
#include "app/core/workspaces/workspace_names.h"

namespace korvix_app::workspaces {

std::optional<WorkspaceSummary> WorkspaceSummary::make(const engine_link::EngineState* state,
                                                       std::map<std::int64_t, std::string> names) {
    if (!state || !state->running || state->displays.empty()) return std::nullopt;
    const auto& displays = state->displays;
    auto display = std::find_if(displays.begin(), displays.end(), [](const auto& d) { return d.active == true; });
    // The list was checked to be non-empty above, so begin() is a real display.
    if (display == displays.end()) display = displays.begin();
    if (!display->workspace) return std::nullopt;

    WorkspaceSummary summary;
    summary.displayId = display->id;
    summary.current = *display->workspace;
    // A display that reports no workspace list leaves the set empty, so no chip counts as
    // occupied.
    if (display->workspaces) summary.occupied.insert(display->workspaces->begin(), display->workspaces->end());
    summary.names = std::move(names);
    return summary;
}

std::vector<WorkspaceSummary::Chip> WorkspaceSummary::chips() const {
    std::vector<Chip> all;
    for (std::int64_t n = WorkspaceNames::firstNumber; n <= WorkspaceNames::lastNumber; ++n)
        all.push_back({n, n == current, occupied.contains(n)});
    return all;
}

std::vector<WorkspaceSummary::Chip> WorkspaceSummary::chipsInUse() const {
    std::vector<Chip> inUse;
    // The current workspace is kept even when empty, so the result can hold a chip without
    // windows.
    for (const Chip& chip : chips())
        if (chip.isCurrent || chip.isOccupied) inUse.push_back(chip);
    return inUse;
}

bool WorkspaceSummary::isInUse() const {
    // On workspace 1, an occupied set of {1} gives false and {1, 4} gives true. On workspace 2 the
    // answer is true even with an empty set.
    return current != 1 || std::any_of(occupied.begin(), occupied.end(), [](std::int64_t n) { return n != 1; });
}

std::optional<std::string> WorkspaceSummary::name(std::int64_t number) const {
    if (auto found = names.find(number); found != names.end()) return found->second;
    return std::nullopt;
}

std::string WorkspaceSummary::label(std::int64_t number) const { return WorkspaceNames::label(number, names); }

}  // namespace korvix_app::workspaces
