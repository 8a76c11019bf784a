/*
 * Decides from a few flags and times which window opens at start-up and when the permission reset
 * is offered.
 */
#include "app/core/onboarding/launch_plan.h"

namespace korvix_app::onboarding {

std::optional<LaunchPlan::Window> LaunchPlan::window(bool onboarded, bool launchedAtLogin, bool blocked) {
    // Tested first, so a login launch stays windowless even before onboarding.
    if (launchedAtLogin) return std::nullopt;
    if (!onboarded) return Window::onboarding;
    if (blocked) return Window::settings;
    return std::nullopt;
}

bool PermissionHelp::offersReset(std::optional<runtime::SteadyTime> waitingSince, bool returned,
                                 runtime::SteadyTime now) {
    if (returned) return true;
    // Exactly 20 s is enough; without a start time nothing is offered.
    return waitingSince && now >= *waitingSince && now - *waitingSince >= runtime::seconds(patience);
}

}  // namespace korvix_app::onboarding
