#pragma once
// What the onboarding window shows on each page, as plain values: the page
// texts, the hero's height, the footer's primary button and page dots, the
// accessibility page's check rows and its wait for the permission, and the
// style and enable pages' derived lines. Texts are English keys; views pass
// them through the localiser.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/catalog/shortcut_preset.h"
#include "app/core/onboarding/onboarding_flow.h"
#include "app/core/runtime/clock.h"
#include "app/core/setup_check/setup_findings.h"

namespace korvix_app::onboarding {

struct PageCopy {
    std::string_view title;
    std::string_view detail;
};
PageCopy pageCopy(OnboardingStep step);

// 48 % of the height on the welcome page (at least 180 points), 24 % on the
// others (at least 96).
double heroHeight(OnboardingStep step, double available);
// The window height, at least `ideal`, at which a page `pageHeight` high fits
// between the step's hero and the bars below it (`bars` high) without scrolling.
double heightFitting(OnboardingStep step, double pageHeight, double bars, double ideal);

// The onboarding window's height: the tallest of the heights fitting each
// page (`pageHeights`, one per step in order), so no page scrolls and the
// window keeps its size from page to page; but no taller than `room` (the
// height the screen leaves it), and never below `minimum`.
struct PageHeights {
    std::vector<double> pageHeights;
    double bars;
    double ideal;
    double minimum;
    std::optional<double> room;
};
double windowHeight(const PageHeights& pages);

// The primary button of the footer for the page, the trust and the store's work.
struct PrimaryButton {
    enum class Action : std::uint8_t { advance, openSettings, turnOn };
    Action action;
    std::string_view title;
    std::string identifier;  // "onboarding.<step>.primary"
    bool enabled;
    friend bool operator==(const PrimaryButton&, const PrimaryButton&) = default;
};
PrimaryButton primaryButton(OnboardingStep step, bool trusted, int busyOperations);

// One capsule of the footer's page dots.
struct StepDot {
    enum class Tone : std::uint8_t { current, done, ahead };
    double width;
    Tone tone;
    friend bool operator==(const StepDot&, const StepDot&) = default;
};
// 20 points for the current page, 6 for the others.
std::vector<StepDot> pageDots(std::int64_t current, std::int64_t count);

// A numbered check row of the accessibility page.
struct CheckRow {
    enum class Mark : std::uint8_t { done, waiting, number };
    int number;
    std::string_view title;
    bool done;
    bool current;
    bool waiting;
    // The check mark wins over the spinner, the spinner over the number.
    Mark mark() const { return done ? Mark::done : waiting ? Mark::waiting : Mark::number; }
    // "Done", "Waiting for access…" or nothing (English keys).
    std::string_view accessibilityValue() const;
    friend bool operator==(const CheckRow&, const CheckRow&) = default;
};
std::vector<CheckRow> accessibilityRows(bool granted, bool openedSettings);

// The accessibility page's wait for the permission: when the wait began,
// whether the user was sent to System Settings, came back without the
// permission or asked for the repair, and the time the page last looked.
// None of the flags goes back while the window is open.
struct PermissionWait {
    std::optional<runtime::SteadyTime> waitingSince;
    bool openedSettings = false;
    bool returnedWithoutAccess = false;
    bool showRepair = false;
    runtime::SteadyTime now{};

    // The page came into view: the patience counts from now.
    void shown(runtime::SteadyTime at) {
        waitingSince = at;
        now = at;
    }
    // The step changed to the accessibility page: the patience counts from the
    // first arrival.
    void arrived(runtime::SteadyTime at) {
        if (!waitingSince) waitingSince = at;
        now = at;
    }
    // The application became active again; `granted` as known at that moment.
    void becameActive(bool granted) {
        if (openedSettings && !granted) returnedWithoutAccess = true;
    }
    bool offersRepair(bool granted) const;
    // Health checks run once a second only while the page needs the
    // permission and its window can be seen.
    static bool polls(OnboardingStep step, bool visible, bool granted) {
        return step == OnboardingStep::accessibility && visible && !granted;
    }
};

// The keycaps of the preset's first focus-right chord; none when it has none.
std::vector<std::string> focusRightKeycaps(catalog::ShortcutPreset preset);

// The setup warning of the style page: the first finding's title, and how
// many more there are; none without findings. Titles arrive localised.
std::optional<std::string> setupWarning(const std::vector<std::string>& localisedTitles);

// The built-in screen's display id when more than one screen is connected.
struct ConnectedScreen {
    std::uint32_t displayID = 0;
    bool builtIn = false;
};
std::optional<std::uint32_t> builtInBesideExternal(const std::vector<ConnectedScreen>& screens);

// The keycaps of the user's undo chord; none when it does not parse.
std::vector<std::string> undoKeycaps(std::string_view undoHotkey);

}  // namespace korvix_app::onboarding
