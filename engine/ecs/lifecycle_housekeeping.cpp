/*
 * Copies the platform's low-power state into the engine's resource on each run.
 */
#include "engine/ecs/lifecycle_housekeeping.h"

namespace korvix_engine::lifecycle {

using namespace model;

void poll_low_power_mode(std::optional<ecs::ResMut<LowPowerMode>> mode,
                         std::optional<ecs::Res<PlatformHandle>> platform) {
    // Until both resources and the handlers exist, the last value stays.
    if (!mode || !platform || !(*platform)->handlers) return;
    (*mode)->enabled = (*platform)->handlers->ports().workspace().low_power_mode_enabled();
}

}  // namespace korvix_engine::lifecycle
