#pragma once
// The first run: the four pages of the onboarding window, the choices made on
// them, the rules for moving between the pages, and the one operation that
// writes the choices into the settings when onboarding ends. Lives only in the
// store while the application runs.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "app/core/catalog/shortcut_preset.h"
#include "app/core/settings/configuration_types.h"

namespace korvix_app::settings {
struct PersistedSettings;
}

namespace korvix_app::onboarding {

enum class OnboardingStep : std::uint8_t { welcome = 0, accessibility = 1, style = 2, enable = 3 };

inline constexpr std::array<OnboardingStep, 4> allOnboardingSteps = {
    OnboardingStep::welcome, OnboardingStep::accessibility, OnboardingStep::style, OnboardingStep::enable};
// The step with that raw value (0 to 3).
std::optional<OnboardingStep> onboardingStep(std::int64_t rawValue);

struct OnboardingFlow {
    settings::LayoutAxis direction = settings::LayoutAxis::horizontal;
    settings::LayoutMode layoutMode = settings::LayoutMode::strip;
    catalog::ShortcutPreset preset = catalog::ShortcutPreset::vimAndArrows;
    bool manageAtLaunch = true;
    // The built-in screen's display id when the engine is to leave it alone.
    std::optional<std::uint32_t> leaveBuiltInAlone;

    OnboardingStep step() const { return step_; }

    // The accessibility page is the only one that holds the user back: it is
    // left forwards only with the permission. Nothing moves past the last page.
    // Setup findings never add, skip or block a page.
    bool advance(bool accessibilityGranted, bool hasFindings);
    void back(bool hasFindings);
    // The permission arrived while its page is shown: move on by itself.
    bool accessibilityChanged(bool granted, bool hasFindings);

    // Writes the choices: axis, layout mode, the preset's shortcuts, the
    // built-in screen left alone, manage at launch, and onboarded. The
    // built-in screen is left alone only while another connected display
    // stays managed, so management never ends up with no display.
    void apply(settings::PersistedSettings& settings, std::span<const std::uint32_t> connectedDisplays) const;

    friend bool operator==(const OnboardingFlow&, const OnboardingFlow&) = default;

private:
    OnboardingStep step_ = OnboardingStep::welcome;
};

}  // namespace korvix_app::onboarding
