/*
 * Copies the workspace port's low-power reading into the resource, and keeps the previous value
 * while there are no handlers.
 */
#include "engine/ecs/window_state/lifecycle_housekeeping.h"

namespace korvix_engine::window_state {

using namespace model;

void poll_low_power_mode(ecs::ResMut<LowPowerMode> mode, ecs::Res<PlatformHandle> platform) {
    if (!platform->handlers) return;
    mode->enabled = platform->handlers->ports().workspace().low_power_mode_enabled();
}

}  // namespace korvix_engine::window_state
