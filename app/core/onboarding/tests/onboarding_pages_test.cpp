// What the onboarding pages show: the hero's height, the footer's primary
// button and dots, the accessibility page's rows and its wait for the
// permission, and the style and enable pages' derived lines.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/core/onboarding/onboarding_pages.h"

namespace korvix_app::onboarding {
namespace {

using Step = OnboardingStep;
using runtime::seconds;

// Welcome takes 0.48 of the height and at least 180, the other pages in the table 0.24 and at
// least 96. So 374 * 0.48 = 179.52 is raised to 180, and 399 * 0.24 = 95.76 to 96.
TEST(OnboardingPages, TheHeroTakesAShareOfTheHeightWithAFloor) {
    struct Case {
        Step step;
        double available, height;
    };
    const Case cases[] = {
        {Step::welcome, 580, 278.4}, {Step::accessibility, 580, 139.2}, {Step::welcome, 480, 230.4},
        {Step::enable, 480, 115.2},  {Step::welcome, 374, 180},         {Step::style, 399, 96},
        {Step::welcome, 0, 180},
    };
    // The shares have no exact binary form, so the products are compared with a tolerance and not
    // for equality.
    for (const Case& c : cases) EXPECT_NEAR(heroHeight(c.step, c.available), c.height, 1e-9) << c.available;
}

// The hero is a share of the window, so a taller window also means a taller hero. The needed
// height is therefore a division by what the hero leaves, 0.52 or 0.76: a page of 380 needs (380 +
// 65) / 0.76 = 585.5, rounded up to 586.
TEST(OnboardingPages, TheHeightFittingAPageKeepsTheIdealUntilThePageNeedsMore) {
    struct Case {
        Step step;
        double page, expected;
    };
    const Case cases[] = {
        {Step::welcome, 200, 580},                 // 580 - 278.4 - 65 = 236.6 of room: enough
        {Step::welcome, 259, 624},                 // (259 + 65) / 0.52, to the next whole point
        {Step::accessibility, 375, 580},           // 580 - 139.2 - 65 = 375.8
        {Step::accessibility, 380, 586},
        {Step::welcome, 0, 580},
    };
    for (const Case& c : cases) {
        const double h = heightFitting(c.step, c.page, 65, 580);
        EXPECT_EQ(h, c.expected) << c.page;
        // Puts the answer back through heroHeight: at 586 the hero takes 140.64, which leaves
        // 380.36 for the page of 380.
        EXPECT_GE(h - heroHeight(c.step, h) - 65, c.page);
    }
}

TEST(OnboardingPages, TheWindowTakesTheTallestPagesHeightWithinTheScreen) {
    struct Case {
        std::string name;
        std::vector<double> pages;  // welcome, accessibility, style, enable
        std::optional<double> room;
        double expected;
    };
    // The page of 450 under the small hero needs (450 + 65) / 0.76 = 677.6, so 678. A room of
    // 640.5 is rounded down to 640 to stay on the screen, and the minimum of 480 wins even over a
    // room of 300.
    const Case cases[] = {
        {"every page fits the ideal", {200, 300, 370, 300}, std::nullopt, 580},
        // 380 needs 586 under the small hero; the welcome page's 259 needs 624 under its large one.
        {"the tallest page rules", {200, 380, 300, 300}, std::nullopt, 586},
        {"the tallest by the height it needs", {259, 380, 300, 300}, std::nullopt, 624},
        {"a later page taller than the first", {200, 300, 450, 300}, std::nullopt, 678},
        {"the screen leaves less", {200, 300, 450, 300}, 640.5, 640},
        {"never below the minimum", {200, 300, 450, 300}, 300, 480},
        {"no pages measured", {}, std::nullopt, 580},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double h = windowHeight({c.pages, 65, 580, 480, c.room});
        EXPECT_EQ(h, c.expected);
        // Only without a screen limit must every page fit: cut to 640, the page of 450 has just
        // 640 - 153.6 - 65 = 421.4. The index pairs each page with its step, so the pages must be
        // in the order of allOnboardingSteps.
        if (!c.room) {
            for (std::size_t i = 0; i < c.pages.size(); ++i) {
                EXPECT_GE(h - heroHeight(allOnboardingSteps[i], h) - 65, c.pages[i]) << i;
            }
        }
    }
}

TEST(OnboardingPages, ThePrimaryButtonFollowsThePageTheTrustAndTheWork) {
    using A = PrimaryButton::Action;
    struct Case {
        Step step;
        bool trusted;
        int busy;
        PrimaryButton expected;
    };
    // Trust changes the button on the accessibility page alone, and running work disables it on
    // the enable page alone; busy counts of 2 and 1 on the earlier pages leave it enabled. A
    // disabled button keeps its title and identifier.
    const Case cases[] = {
        {Step::welcome, false, 0, {A::advance, "Continue", "onboarding.0.primary", true}},
        {Step::accessibility, false, 0, {A::openSettings, "Open System Settings", "onboarding.1.primary", true}},
        {Step::accessibility, false, 2, {A::openSettings, "Open System Settings", "onboarding.1.primary", true}},
        {Step::accessibility, true, 0, {A::advance, "Continue", "onboarding.1.primary", true}},
        {Step::style, false, 1, {A::advance, "Continue", "onboarding.2.primary", true}},
        {Step::enable, true, 0, {A::turnOn, "Turn On Korvix", "onboarding.3.primary", true}},
        {Step::enable, true, 1, {A::turnOn, "Turn On Korvix", "onboarding.3.primary", false}},
    };
    for (const Case& c : cases) EXPECT_EQ(primaryButton(c.step, c.trusted, c.busy), c.expected) << int(c.step);
}

TEST(OnboardingPages, PageDotsWidenTheCurrentPageAndFadeThoseAhead) {
    using T = StepDot::Tone;
    // The first argument is the current index counted from 0, the second the number of dots. The
    // current dot is 20 wide and the others 6.
    EXPECT_EQ(pageDots(2, 4), (std::vector<StepDot>{{6, T::done}, {6, T::done}, {20, T::current}, {6, T::ahead}}));
    EXPECT_EQ(pageDots(0, 2), (std::vector<StepDot>{{20, T::current}, {6, T::ahead}}));
    // Past the end no dot is current.
    EXPECT_EQ(pageDots(5, 2), (std::vector<StepDot>{{6, T::done}, {6, T::done}}));
}

TEST(OnboardingPages, TheCheckRowsFollowTheGrantButtonAndTheTrust) {
    using M = CheckRow::Mark;
    struct Case {
        bool granted, opened;
        M first, second;
        std::string_view firstValue, secondValue;
        bool firstCurrent, secondCurrent;
    };
    // The permission settles both rows whether or not Settings was opened. Opening Settings
    // without it finishes the first row and makes the second the current, waiting one.
    const Case cases[] = {
        {false, false, M::number, M::number, "", "", true, false},
        {false, true, M::done, M::waiting, "Done", "Waiting for access\u2026", false, true},
        {true, false, M::done, M::done, "Done", "Done", false, false},
        {true, true, M::done, M::done, "Done", "Done", false, false},
    };
    for (const Case& c : cases) {
        const auto rows = accessibilityRows(c.granted, c.opened);
        // Stops the test here on a wrong count, because the lines below index both rows.
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].mark(), c.first);
        EXPECT_EQ(rows[1].mark(), c.second);
        EXPECT_EQ(rows[0].accessibilityValue(), c.firstValue);
        EXPECT_EQ(rows[1].accessibilityValue(), c.secondValue);
        EXPECT_EQ(rows[0].current, c.firstCurrent);
        EXPECT_EQ(rows[1].current, c.secondCurrent);
    }
    // Done and waiting at once shows the check mark.
    EXPECT_EQ((CheckRow{2, "", true, false, true}).mark(), M::done);
}

// Three separate things bring up the offer: twenty seconds of waiting, a return from Settings
// without access, and a direct request. Holding the permission overrules them.
TEST(OnboardingPages, TheRepairIsOfferedOnReturnAfterThePatienceOrOnRequestAndNeverWithThePermission) {
    const runtime::SteadyTime t0{};
    PermissionWait wait;
    EXPECT_FALSE(wait.offersRepair(false)) << "no wait yet";
    wait.shown(t0);
    // The wait reads no clock itself; the caller stores the time in now, and the patience is
    // counted from waitingSince. Exactly 20 seconds is already enough.
    wait.now = t0 + seconds(19.9);
    EXPECT_FALSE(wait.offersRepair(false));
    wait.now = t0 + seconds(20);
    EXPECT_TRUE(wait.offersRepair(false));
    EXPECT_FALSE(wait.offersRepair(true));

    PermissionWait returned;
    // The stored time is not moved forward in this part, so the offer at its end comes from the
    // return and not from the patience.
    returned.arrived(t0);
    returned.becameActive(false);
    EXPECT_FALSE(returned.offersRepair(false)) << "coming back before being sent counts for nothing";
    // A return counts only once openedSettings is set. The argument of becameActive says whether
    // access is now granted: true leaves returnedWithoutAccess unset, false sets it.
    returned.openedSettings = true;
    returned.becameActive(true);
    EXPECT_FALSE(returned.returnedWithoutAccess);
    returned.becameActive(false);
    EXPECT_TRUE(returned.offersRepair(false)) << "at once, before the patience";

    PermissionWait asked;
    // A request needs no wait to have begun: neither arrived nor shown was called here.
    asked.showRepair = true;
    EXPECT_TRUE(asked.offersRepair(false));

    // The first arrival starts the patience; arriving again keeps it, being shown restarts it.
    PermissionWait again;
    again.arrived(t0);
    again.arrived(t0 + seconds(10));
    EXPECT_EQ(again.waitingSince, t0);
    // The patience now runs out at t0 + 35 seconds instead of t0 + 20.
    again.shown(t0 + seconds(15));
    EXPECT_EQ(again.waitingSince, t0 + seconds(15));
}

// The arguments are the step, whether the page is visible and whether access is granted. Each
// false case breaks just one of the three conditions, so none can be dropped unnoticed.
TEST(OnboardingPages, HealthChecksRunOnlyOnTheVisibleAccessibilityPageWithoutThePermission) {
    EXPECT_TRUE(PermissionWait::polls(Step::accessibility, true, false));
    EXPECT_FALSE(PermissionWait::polls(Step::accessibility, false, false));
    EXPECT_FALSE(PermissionWait::polls(Step::accessibility, true, true));
    EXPECT_FALSE(PermissionWait::polls(Step::style, true, false));
}

TEST(OnboardingPages, TheStyleAndEnablePagesDerivedLines) {
    // A preset that binds both letters and arrows shows the letter; the arrow cap appears for the
    // arrows preset.
    EXPECT_EQ(focusRightKeycaps(catalog::ShortcutPreset::vimAndArrows), (std::vector<std::string>{"⌃", "⌥", "L"}));
    EXPECT_EQ(focusRightKeycaps(catalog::ShortcutPreset::arrows), (std::vector<std::string>{"⌃", "⌥", "→"}));
    EXPECT_EQ(focusRightKeycaps(catalog::ShortcutPreset::voiceOverSafe), (std::vector<std::string>{"⌥", "⌘", "L"}));

    EXPECT_EQ(setupWarning({}), std::nullopt);
    EXPECT_EQ(setupWarning({"Stage Manager is on"}), "Stage Manager is on");
    // Only the first warning is spelled out and the rest are counted: three warnings give the
    // first and "2 more". A single one is shown as it is.
    EXPECT_EQ(setupWarning({"A", "B", "C"}), "A \u00B7 and 2 more in Settings");

    // Each pair is a display's id and whether it is built in. An id comes back only when a
    // built-in display has another one beside it, so a lone built-in screen gives none.
    EXPECT_EQ(builtInBesideExternal({{1, true}}), std::nullopt) << "one screen";
    EXPECT_EQ(builtInBesideExternal({{5, false}, {1, true}}), 1u);
    EXPECT_EQ(builtInBesideExternal({{5, false}, {6, false}}), std::nullopt);
    EXPECT_EQ(builtInBesideExternal({{0, false}, {3, true}, {4, true}}), 3u) << "the first built-in one";

    // The hint teaches the user's own undo chord, not a fixed one.
    EXPECT_EQ(undoKeycaps("ctrl+alt+z"), (std::vector<std::string>{"⌃", "⌥", "Z"}));
    // A chord that can't be read gives no caps at all, so callers must be ready for an empty list.
    EXPECT_TRUE(undoKeycaps("not a chord").empty());
}

}  // namespace
}  // namespace korvix_app::onboarding
