#pragma once
// A desk made of what the engine shows now: the visible tiled windows of every
// managed display, displays in spatial order (left to right, then top to
// bottom), columns in the engine's group order. Pure: it asks nobody.

#include <optional>
#include <vector>

#include "app/core/desks/work_desk.h"
#include "app/core/engine_link/engine_state.h"

namespace korvix_app::desks {

struct DeskCapture {
    // Nothing when the engine does not run or shows no tiled window. Windows
    // whose application cannot be named in a desk are left out and names are
    // cut to the desk's limit, so a captured desk always validates.
    static std::optional<WorkDesk> from(const engine_link::EngineState* state);
    // The displays desks use (the managed ones, or all when none is managed),
    // sorted by x, then y (missing counts as 0), then list position.
    static std::vector<const engine_link::EngineState::Display*> orderedDisplays(
        const std::vector<engine_link::EngineState::Display>& displays);
};

}  // namespace korvix_app::desks
