#pragma once
// poll_low_power_mode: reads the system's low-power state into LowPowerMode
// (gated by a 60 s timer), for the event pump's idle wait.

#include <optional>

#include "ecs/resource.h"
#include "engine/ecs/platform_resources.h"
#include "engine/ecs/resources.h"

namespace korvix_engine::lifecycle {

void poll_low_power_mode(std::optional<ecs::ResMut<model::LowPowerMode>> mode,
                         std::optional<ecs::Res<model::PlatformHandle>> platform);

}  // namespace korvix_engine::lifecycle
