#pragma once
// Which window of a tabbed column is the tab in front, and where the column's
// tab strip goes: the band the engine leaves free above that window. Engine
// coordinates (origin at the top-left of the primary display, y down).

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/engine_link/engine_state.h"
#include "app/core/geometry/geometry.h"

namespace korvix_app::overlays {

struct TabStripPlacement {
    // The engine's selected window (whether or not the state lists it), else
    // the first listed member with focus, else the first listed member.
    static std::optional<std::int64_t> selectedWindowID(const engine_link::EngineState::Group& group,
                                                        const std::vector<engine_link::EngineState::ManagedWindow>& windows);
    // The tab header band above the selected window, as wide as that window;
    // the top of the column's own frame when that window or its frame is unknown.
    // The engine's frames hold the windows' paddings (`padding` on each side):
    // the band is as wide as the window itself and touches its top.
    static geometry::Rect rect(const engine_link::EngineState::Group& group,
                               const std::vector<engine_link::EngineState::ManagedWindow>& windows, double padding = 0);
    // The padding the engine gives every window: half the gap it echoes, in whole points.
    static double windowPadding(const engine_link::EngineState& state);
};

// Engine rectangles on screen. The primary display's height is the top edge
// of the first screen's frame (0 when there is no screen).
struct ScreenGeometry {
    static geometry::Rect appKitRect(const geometry::Rect& engine, double primaryHeight) {
        return {engine.minX(), primaryHeight - engine.minY() - engine.height, engine.width, engine.height};
    }
};

}  // namespace korvix_app::overlays
