#pragma once
// Where the Dock belongs while the strip of the main display runs vertically:
// on the left when the user wants it moved, back on its own edge otherwise,
// and no change while the engine is paused.

#include <cstdint>

#include "app/core/engine_link/engine_state.h"

namespace korvix_app::dock {

struct DockEdgePlan {
    enum class Want : std::uint8_t { left, original, leave };

    static Want want(bool running, bool paused, bool moveDock, bool mainDisplayVertical);
    static Want want(const engine_link::EngineState* state, bool moveDock);
    // The main display is the one at the origin (missing coordinates count as
    // 0), else the first; it must be managed, in the strip layout, vertical.
    static bool mainDisplayIsVertical(const engine_link::EngineState& state);
};

}  // namespace korvix_app::dock
