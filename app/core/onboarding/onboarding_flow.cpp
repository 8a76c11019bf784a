/*
 * Moves the first run from page to page and finally copies its choices into the settings. The
 * current step is private and changes only through the three moving methods, two of which report
 * whether they moved. Applying the choices reads the flow without altering it.
 */
#include "app/core/onboarding/onboarding_flow.h"

#include <string>

#include "app/core/settings/persisted_settings.h"

namespace korvix_app::onboarding {

std::optional<OnboardingStep> onboardingStep(std::int64_t rawValue) {
    // Checked before the cast, since the step is stored in eight bits: 256 would otherwise wrap
    // round to 0, the welcome page.
    if (rawValue < 0 || rawValue > 3) return std::nullopt;
    return static_cast<OnboardingStep>(rawValue);
}

bool OnboardingFlow::advance(bool accessibilityGranted, bool /*hasFindings*/) {
    switch (step_) {
        case OnboardingStep::welcome: step_ = OnboardingStep::accessibility; return true;
        case OnboardingStep::accessibility:
            if (!accessibilityGranted) return false;
            step_ = OnboardingStep::style;
            return true;
        case OnboardingStep::style: step_ = OnboardingStep::enable; return true;
        case OnboardingStep::enable: return false;
    }
    return false;
}

void OnboardingFlow::back(bool /*hasFindings*/) {
    switch (step_) {
        case OnboardingStep::welcome: break;
        case OnboardingStep::accessibility: step_ = OnboardingStep::welcome; break;
        case OnboardingStep::style: step_ = OnboardingStep::accessibility; break;
        case OnboardingStep::enable: step_ = OnboardingStep::style; break;
    }
}

bool OnboardingFlow::accessibilityChanged(bool granted, bool /*hasFindings*/) {
    // A permission granted on another page moves nothing; the accessibility page is then passed
    // with an ordinary advance.
    if (step_ != OnboardingStep::accessibility || !granted) return false;
    step_ = OnboardingStep::style;
    return true;
}

void OnboardingFlow::apply(settings::PersistedSettings& settings, std::span<const std::uint32_t> connectedDisplays) const {
    settings::AppConfiguration& configuration = settings.configuration;
    configuration.axis = direction;
    configuration.layoutMode = layoutMode;
    configuration.shortcuts = catalog::bindings(preset);
    if (leaveBuiltInAlone) {
        const std::string builtIn = std::to_string(*leaveBuiltInAlone);
        // The same guard as switching a display off by hand: some connected
        // display must stay managed once the built-in one is left alone.
        bool anotherStaysManaged = false;
        for (std::uint32_t id : connectedDisplays) {
            const std::string key = std::to_string(id);
            if (key == builtIn) continue;
            // A display without an entry counts as managed. With built-in 1 and external 2, an
            // entry of false for "2" leaves no other managed display, so the entry for "1" is not
            // touched.
            auto entry = configuration.enabledDisplays.find(key);
            anotherStaysManaged = anotherStaysManaged || entry == configuration.enabledDisplays.end() || entry->second;
        }
        if (anotherStaysManaged) configuration.enabledDisplays[builtIn] = false;
    }
    settings.manageAtLaunch = manageAtLaunch;
    settings.onboarded = true;
}

}  // namespace korvix_app::onboarding
