/*
 * Decides from the mode and the last navigation whether the minimap shows.
 */
#include "app/core/overlays/minimap_policy.h"

namespace korvix_app::overlays {

bool MinimapPolicy::isVisible(settings::MinimapMode mode, std::optional<runtime::SteadyTime> lastNavigation,
                              runtime::SteadyTime now) {
    switch (mode) {
        case settings::MinimapMode::always: return true;
        case settings::MinimapMode::navigating:
            // At exactly 1.6 seconds it is already hidden. A navigation later than now gives a
            // negative difference and so shows it.
            return lastNavigation && now - *lastNavigation < runtime::seconds(linger);
        case settings::MinimapMode::off: return false;
    }
    return false;
}

bool MinimapPolicy::acceptsClicks(settings::MinimapMode mode) { return mode != settings::MinimapMode::off; }

}  // namespace korvix_app::overlays
