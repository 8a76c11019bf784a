#pragma once
// poll_low_power_mode: reads the system's low-power state into LowPowerMode
// (gated by a 60 s timer), for the event pump's idle wait.

#include <optional>

#include "ecs/resource.h"
#include "engine/ecs/model/platform_resources.h"
#include "engine/ecs/model/resources.h"

namespace korvix_engine::window_state {

void poll_low_power_mode(ecs::ResMut<model::LowPowerMode> mode, ecs::Res<model::PlatformHandle> platform);

}  // namespace korvix_engine::window_state
