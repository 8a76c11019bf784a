#pragma once
// When the workspace minimap is on screen and whether it takes clicks: always,
// for a short while after the user navigated the strip, or never.

#include <optional>

#include "app/core/runtime/clock.h"
#include "app/core/settings/configuration_types.h"

namespace korvix_app::overlays {

struct MinimapPolicy {
    // How long the minimap stays after the last navigation in the navigating mode.
    static constexpr double linger = 1.6;

    // `lastNavigation` none: the user has not navigated yet. A navigation
    // later than `now` counts as just made.
    static bool isVisible(settings::MinimapMode mode, std::optional<runtime::SteadyTime> lastNavigation,
                          runtime::SteadyTime now);
    static bool acceptsClicks(settings::MinimapMode mode);
};

}  // namespace korvix_app::overlays
