#pragma once
// What the application does at start-up: which window it opens, if any,
// whether it starts managing windows on its own, and when the accessibility
// page offers to reset the macOS permission.

#include <cstdint>
#include <optional>

#include "app/core/runtime/clock.h"

namespace korvix_app::onboarding {

struct LaunchPlan {
    enum class Window : std::uint8_t { onboarding, settings };

    // Nothing at login; onboarding until the user is onboarded; the settings
    // when the store could not get ready (permission missing or refused).
    static std::optional<Window> window(bool onboarded, bool launchedAtLogin, bool blocked);
    static bool shouldAutoEnable(bool onboarded, bool manageAtLaunch, bool accessibilityGranted) {
        return onboarded && manageAtLaunch && accessibilityGranted;
    }
};

struct PermissionHelp {
    static constexpr double patience = 20;  // seconds

    // At once when the user came back without the permission, or after 20 s
    // of waiting since being sent to grant it.
    static bool offersReset(std::optional<runtime::SteadyTime> waitingSince, bool returned, runtime::SteadyTime now);
};

}  // namespace korvix_app::onboarding
