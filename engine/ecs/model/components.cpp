/*
 * Builds timeouts from fractional seconds and tells which windows a drag is sizing.
 */
#include "engine/ecs/model/components.h"

#include <algorithm>
#include <chrono>

namespace korvix_engine::model {

Timeout Timeout::from_seconds(double seconds, ExpiryAction action) {
    return Timeout(std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(seconds)),
                   std::move(action));
}

// A relocating drag sizes nothing, so even the windows in its column give false.
bool ModifierDrag::resizes(Entity window) const {
    return mode != layout::DragMode::Relocate &&
           std::find(column_windows.begin(), column_windows.end(), window) != column_windows.end();
}

}  // namespace korvix_engine::model
