#pragma once
// A switch of the current workspace between two consecutive engine states, so
// the store can announce it: on the same display and Space, the workspace
// changed, and whether the focused window went along.

#include <cstdint>
#include <optional>

namespace korvix_app::engine_link {
struct EngineState;
}

namespace korvix_app::workspaces {

struct WorkspaceChange {
    std::int64_t number = 0;  // the workspace that became current
    bool moved = false;       // the window that had focus went along to it

    // None unless both states run, both mark the same display active (no
    // fallback to the first), on the same Space, and its workspace changed.
    static std::optional<WorkspaceChange> detect(const engine_link::EngineState* old,
                                                 const engine_link::EngineState* current);

    friend bool operator==(const WorkspaceChange&, const WorkspaceChange&) = default;
};

}  // namespace korvix_app::workspaces
