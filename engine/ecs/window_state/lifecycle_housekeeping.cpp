#include "engine/ecs/window_state/lifecycle_housekeeping.h"

namespace korvix_engine::window_state {

using namespace model;

void poll_low_power_mode(std::optional<ecs::ResMut<LowPowerMode>> mode,
                         std::optional<ecs::Res<PlatformHandle>> platform) {
    if (!mode || !platform || !(*platform)->handlers) return;
    (*mode)->enabled = (*platform)->handlers->ports().workspace().low_power_mode_enabled();
}

}  // namespace korvix_engine::window_state
