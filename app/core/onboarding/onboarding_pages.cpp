/*
 * Turns the onboarding state into the plain values its window shows. Sizes come from the step and
 * the measured page heights, while buttons, dots and check rows come from the step, the permission
 * and the work in progress. The functions keep no state between calls, so a view can ask again
 * whenever an input changes. The remaining helpers pick keycaps, a warning line and the built-in
 * screen out of lists they are given.
 */
#include "app/core/onboarding/onboarding_pages.h"

#include <algorithm>
#include <cmath>

#include "app/core/keys/key_chord.h"
#include "app/core/onboarding/launch_plan.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"

namespace korvix_app::onboarding {

PageCopy pageCopy(OnboardingStep step) {
    switch (step) {
        case OnboardingStep::welcome:
            return {"Your workspace, your way.",
                    "Choose a scrolling strip, a grid or columns. Nothing moves until you turn Korvix on."};
        case OnboardingStep::accessibility:
            return {"Allow Korvix to move windows",
                    "macOS asks for Accessibility access before any app can move or resize another app\u2019s "
                    "windows. Window contents stay on your Mac."};
        case OnboardingStep::style:
            return {"Choose how you like to work",
                    "Start with a layout. You can change it later without losing your shortcuts or rules."};
        case OnboardingStep::enable:
            return {"Ready",
                    "Turn it on when you\u2019re ready. Pause restores your windows, and Undo takes back layout "
                    "changes."};
    }
    return {};
}

double heroHeight(OnboardingStep step, double available) {
    // The minimum takes over below 375 points of height here, as 180 / 0.48 = 375, and below 400
    // on the other pages.
    if (step == OnboardingStep::welcome) return std::max(available * 0.48, 180.0);
    return std::max(available * 0.24, 96.0);
}

// The hero takes its share of every added point, so the height cannot be had by simply adding the
// shortfall. For the style page with a height of 400, bars of 100 and an ideal of 600, the room is
// 600 - 144 - 100 = 356; the loop stops at 658, where it is about 400.08.
double heightFitting(OnboardingStep step, double pageHeight, double bars, double ideal) {
    // The room under the hero only grows with the height, a point at a time is enough.
    double height = std::ceil(ideal);
    while (height - heroHeight(step, height) - bars < pageHeight) height += 1;
    return height;
}

double windowHeight(const PageHeights& pages) {
    double tallest = std::ceil(pages.ideal);
    // Runs to the end of the shorter list: a step without a measured height is left out, and
    // surplus heights are ignored.
    for (std::size_t i = 0; i < pages.pageHeights.size() && i < allOnboardingSteps.size(); ++i)
        tallest = std::max(tallest, heightFitting(allOnboardingSteps[i], pages.pageHeights[i], pages.bars, pages.ideal));
    // Rounded down so the window never exceeds the room. The minimum is applied afterwards and
    // therefore wins: a room of 500.7 with a minimum of 520 gives 520.
    if (pages.room) tallest = std::min(tallest, std::floor(*pages.room));
    return std::max(tallest, pages.minimum);
}

PrimaryButton primaryButton(OnboardingStep step, bool trusted, int busyOperations) {
    // Built from the step number alone, so the accessibility page keeps "onboarding.1.primary"
    // when its title and action change.
    std::string identifier = "onboarding." + std::to_string(int(step)) + ".primary";
    // Replaces the advance action here, because the flow refuses to leave this page forwards
    // without the permission.
    if (step == OnboardingStep::accessibility && !trusted)
        return {PrimaryButton::Action::openSettings, "Open System Settings", std::move(identifier), true};
    // Running operations disable only this button; the other pages can still be left meanwhile.
    if (step == OnboardingStep::enable)
        return {PrimaryButton::Action::turnOn, "Turn On Korvix", std::move(identifier), busyOperations <= 0};
    return {PrimaryButton::Action::advance, "Continue", std::move(identifier), true};
}

// With current 2 of 4 the widths are 6, 6, 20, 6. A current index outside the range gives no wide
// dot, and a count of zero or less gives an empty list.
std::vector<StepDot> pageDots(std::int64_t current, std::int64_t count) {
    std::vector<StepDot> dots;
    for (std::int64_t i = 0; i < count; ++i) {
        if (i == current)
            dots.push_back({20, StepDot::Tone::current});
        else
            dots.push_back({6, i < current ? StepDot::Tone::done : StepDot::Tone::ahead});
    }
    return dots;
}

std::string_view CheckRow::accessibilityValue() const {
    // Tested in the same order as the row's mark, so the spoken value and the drawn mark agree.
    if (done) return "Done";
    if (waiting) return "Waiting for access\u2026";
    return "";
}

std::vector<CheckRow> accessibilityRows(bool granted, bool openedSettings) {
    // A granted permission ticks the first row too, even if the settings were never opened from
    // here. Until then exactly one row is current: the first before the settings are opened, the
    // second afterwards.
    const bool firstDone = granted || openedSettings;
    return {
        {1, "Open System Settings", firstDone, !firstDone, false},
        {2, "Switch Korvix on in Privacy & Security, then come back. This page continues by itself.", granted,
         openedSettings && !granted, openedSettings && !granted},
    };
}

bool PermissionWait::offersRepair(bool granted) const {
    if (granted) return false;
    // A repair the user asked for shows without any wait. The patience is measured to the page's
    // last recorded time and not to a live clock, so it runs out only if that time is kept up to
    // date.
    return showRepair || PermissionHelp::offersReset(waitingSince, returnedWithoutAccess, now);
}

std::vector<std::string> focusRightKeycaps(catalog::ShortcutPreset preset) {
    for (const auto& binding : catalog::bindings(preset)) {
        if (binding.action != "focus-right") continue;
        auto groups = binding.keycapGroups();
        // Only the first chord is shown. The groups are a local copy, so the front one can be
        // moved out.
        return groups.empty() ? std::vector<std::string>{} : std::move(groups.front());
    }
    return {};
}

std::optional<std::string> setupWarning(const std::vector<std::string>& localisedTitles) {
    if (localisedTitles.empty()) return std::nullopt;
    std::string text = localisedTitles.front();
    if (localisedTitles.size() >= 2)
        text += " \u00B7 " + localization::formatCount(localization::L("and %d more in Settings"),
                                                       std::int64_t(localisedTitles.size() - 1));
    return text;
}

std::optional<std::uint32_t> builtInBesideExternal(const std::vector<ConnectedScreen>& screens) {
    // A lone built-in screen is not reported, as leaving it alone would leave nothing to manage.
    if (screens.size() < 2) return std::nullopt;
    for (const auto& screen : screens)
        if (screen.builtIn) return screen.displayID;
    return std::nullopt;
}

std::vector<std::string> undoKeycaps(std::string_view undoHotkey) {
    const auto chord = keys::KeyChord::parsing(undoHotkey);
    return chord ? chord->keycaps() : std::vector<std::string>{};
}

}  // namespace korvix_app::onboarding
