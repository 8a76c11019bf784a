/*
 * Checks the decisions behind onboarding and launch: which page follows which, what finishing
 * writes to the settings, which window opens at start, when the permission reset is offered and
 * when release notes appear. Times, versions and permission states are passed in as plain values,
 * so no real clock or display is involved. The flow tests bring a fresh flow to the page they need
 * through the helper at, then apply one action and look at the resulting step or settings.
 */
#include <gtest/gtest.h>

#include "app/core/onboarding/launch_plan.h"
#include "app/core/onboarding/onboarding_flow.h"
#include "app/core/onboarding/release_notes.h"
#include "app/core/settings/persisted_settings.h"

namespace korvix_app::onboarding {
namespace {

using Step = OnboardingStep;

// Walks a new flow forward until it stands on the wanted page. The permission is passed as granted
// because the accessibility page would otherwise hold the flow, and the loop would not end.
OnboardingFlow at(Step step) {
    OnboardingFlow flow;
    while (flow.step() != step) flow.advance(true, false);
    return flow;
}

TEST(OnboardingFlow, OnlyTheAccessibilityPageHoldsTheUserBack) {
    struct Case {
        Step from;
        Step afterAdvanceGranted, afterAdvanceDenied, afterBack, afterGrant;
    };
    // The granted and denied columns differ only in the accessibility row. A grant arriving by
    // itself moves that page on to style and leaves the others where they are; going back from the
    // first page and advancing from the last also stay put.
    const Case cases[] = {
        {Step::welcome, Step::accessibility, Step::accessibility, Step::welcome, Step::welcome},
        {Step::accessibility, Step::style, Step::accessibility, Step::welcome, Step::style},
        {Step::style, Step::enable, Step::enable, Step::accessibility, Step::style},
        {Step::enable, Step::enable, Step::enable, Step::style, Step::enable},
    };
    for (const Case& c : cases) {
        // The expected steps are the same for both values, so findings must not influence
        // navigation.
        for (bool findings : {false, true}) {
            OnboardingFlow f = at(c.from);
            // The result tells whether the step changed, so advancing on the enable page returns
            // false.
            EXPECT_EQ(f.advance(true, findings), c.afterAdvanceGranted != c.from);
            EXPECT_EQ(f.step(), c.afterAdvanceGranted);
            // Each action starts from a new flow, since the one before has already moved this one.
            f = at(c.from);
            f.advance(false, findings);
            EXPECT_EQ(f.step(), c.afterAdvanceDenied);
            f = at(c.from);
            f.back(findings);
            EXPECT_EQ(f.step(), c.afterBack);
            f = at(c.from);
            EXPECT_EQ(f.accessibilityChanged(true, findings), c.afterGrant != c.from);
            EXPECT_EQ(f.step(), c.afterGrant);
            f = at(c.from);
            // Losing the permission moves nobody, not even from the pages after the accessibility
            // page.
            EXPECT_FALSE(f.accessibilityChanged(false, findings));
            EXPECT_EQ(f.step(), c.from);
        }
    }
    // Steps are numbered from 0, so 2 is style; 4 and -1 lie outside the four pages and give none.
    EXPECT_EQ(onboardingStep(2), Step::style);
    EXPECT_EQ(onboardingStep(4), std::nullopt);
    EXPECT_EQ(onboardingStep(-1), std::nullopt);
}

TEST(OnboardingFlow, ApplyWritesTheChoicesAndNothingElse) {
    // The slots, gap, display entry and last seen version are things the flow does not choose.
    // They get distinct values so that an unwanted overwrite shows up.
    settings::PersistedSettings stored;
    stored.configuration.layoutSlots = 3;
    stored.configuration.gap = 20;
    stored.configuration.enabledDisplays = {{"7", false}};
    stored.configuration.shortcuts = {{"focus-left", "ctrl+h"}};
    stored.lastSeenVersion = "0.0.9";

    OnboardingFlow flow;
    flow.direction = settings::LayoutAxis::vertical;
    flow.layoutMode = settings::LayoutMode::grid;
    flow.preset = catalog::ShortcutPreset::vim;
    flow.manageAtLaunch = false;
    settings::PersistedSettings applied = stored;
    flow.apply(applied, std::vector<std::uint32_t>{1, 2});

    // Starts from the stored settings and changes only what the flow may write, so the comparison
    // of the whole value also catches a change to a field not named here.
    settings::PersistedSettings expected = stored;
    expected.configuration.axis = settings::LayoutAxis::vertical;
    expected.configuration.layoutMode = settings::LayoutMode::grid;
    // The preset replaces the stored shortcut list as a whole; the earlier entries are not merged
    // in.
    expected.configuration.shortcuts = catalog::bindings(catalog::ShortcutPreset::vim);
    expected.manageAtLaunch = false;
    expected.onboarded = true;
    EXPECT_EQ(applied, expected);  // the earlier false for display 7 stays too

    // Display 2 gets a false entry under its id as text, the entry for 7 survives, and display 1
    // gets none although it is connected.
    flow.leaveBuiltInAlone = 2;
    applied = stored;
    flow.apply(applied, std::vector<std::uint32_t>{1, 2});
    EXPECT_EQ(applied.configuration.enabledDisplays, (std::map<std::string, bool>{{"2", false}, {"7", false}}));
}

TEST(OnboardingFlow, LeavingTheBuiltInScreenAloneNeverLeavesNoDisplayManaged) {
    OnboardingFlow flow;
    flow.leaveBuiltInAlone = 1;
    struct Case {
        std::vector<std::uint32_t> connected;
        std::map<std::string, bool> before;
        bool leftAlone;
    };
    // The choice is written only if another connected display is still managed, and a display
    // without an entry counts as managed. In the last case 2 is off but 3 has no entry, so 1 may
    // be left alone.
    const Case cases[] = {
        {{1, 2}, {}, true},
        {{1, 2}, {{"2", true}}, true},
        {{1, 2}, {{"2", false}}, false},  // the external one is already off
        {{1}, {}, false},                 // nothing else is connected
        {{}, {}, false},
        {{1, 2, 3}, {{"2", false}}, true},
    };
    for (const Case& c : cases) {
        settings::PersistedSettings s;
        s.configuration.enabledDisplays = c.before;
        flow.apply(s, c.connected);
        // A refused choice writes no entry at all, so presence is what is tested. Onboarding is
        // still marked as done.
        EXPECT_EQ(s.configuration.enabledDisplays.contains("1"), c.leftAlone) << c.connected.size();
        EXPECT_TRUE(s.onboarded);
    }
}

TEST(LaunchPlan, WindowsAtStartAndAutomaticManagement) {
    using W = LaunchPlan::Window;
    EXPECT_EQ(LaunchPlan::window(false, true, true), std::nullopt);  // at login: never a window
    EXPECT_EQ(LaunchPlan::window(false, false, true), W::onboarding);
    EXPECT_EQ(LaunchPlan::window(false, false, false), W::onboarding);
    // Once the first argument is true, the third decides between the settings window and none;
    // while it is false, onboarding opens either way.
    EXPECT_EQ(LaunchPlan::window(true, false, true), W::settings);
    EXPECT_EQ(LaunchPlan::window(true, false, false), std::nullopt);
    // Automatic management needs all three conditions; each line below turns off one of them.
    EXPECT_TRUE(LaunchPlan::shouldAutoEnable(true, true, true));
    EXPECT_FALSE(LaunchPlan::shouldAutoEnable(true, false, true));
    EXPECT_FALSE(LaunchPlan::shouldAutoEnable(false, true, true));
    EXPECT_FALSE(LaunchPlan::shouldAutoEnable(true, true, false));
}

TEST(PermissionHelp, OffersTheResetAfterTwentySecondsOrOnReturn) {
    const runtime::SteadyTime sent{std::chrono::hours(1)};
    // A return is enough even when no sending time is known.
    EXPECT_TRUE(PermissionHelp::offersReset(std::nullopt, true, sent));
    EXPECT_FALSE(PermissionHelp::offersReset(std::nullopt, false, sent));
    EXPECT_FALSE(PermissionHelp::offersReset(sent, false, sent + runtime::seconds(19.9)));
    EXPECT_TRUE(PermissionHelp::offersReset(sent, false, sent + runtime::seconds(20.0)));
    // A time before the sending gives -30 seconds, which is under the limit and offers nothing.
    EXPECT_FALSE(PermissionHelp::offersReset(sent, false, sent - runtime::seconds(30)));
}

TEST(ReleaseNotes, VersionsCompareByNumberAndNeverFail) {
    struct Case {
        std::string a, b;
        std::strong_ordering expected;
    };
    const auto less = std::strong_ordering::less, equal = std::strong_ordering::equal;
    const auto greater = std::strong_ordering::greater;
    // An empty piece between dots is skipped, not read as 0: as 1.0.2 the text "1..2" would be
    // older than 1.2. One leading plus is accepted and a negative number keeps its sign, but "+-1"
    // is no number and reads as 0.
    const Case cases[] = {
        {"0.1", "0.1.0", equal},
        {"0.9", "0.10", less},
        {"1.10", "1.9", greater},
        {"", "0", equal},
        {"1.2a", "1.0", equal},
        {"1..2", "1.2", equal},
        {"+2", "2", equal},
        {"-1", "0", less},
        {"+-1", "0", equal},
        {"99999999999999999999999.1", "0.1", equal},  // too large to read: 0
        {"1.\xff", "1", equal},
    };
    for (const Case& c : cases) EXPECT_EQ(ReleaseNotes::compare(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(ReleaseNotes, EntriesAndWhenToShowThem) {
    ASSERT_EQ(ReleaseNotes::entries().size(), 1u);
    EXPECT_EQ(ReleaseNotes::entries()[0].items.size(), 5u);
    EXPECT_EQ(ReleaseNotes::entry("0.0.9"), std::nullopt);
    EXPECT_EQ(ReleaseNotes::entry("0.1.0")->version, "0.1.0");
    // A version without notes of its own falls back to the newest earlier entry; one older than
    // the first entry, such as 0.0.9, has none.
    EXPECT_EQ(ReleaseNotes::entry("2.0")->version, "0.1.0");

    EXPECT_TRUE(ReleaseNotes::shouldShow(std::nullopt, "0.1.0", true));
    EXPECT_FALSE(ReleaseNotes::shouldShow(std::nullopt, "0.1.0", false));
    EXPECT_FALSE(ReleaseNotes::shouldShow("0.1.0", "0.1.0", true));
    // 0.2.0 is newer than the last seen version and finds the 0.1.0 notes through that fallback,
    // so they show. Below, 0.0.1 finds no notes, and going from 0.3 down to 0.2.0 is not an
    // update.
    EXPECT_TRUE(ReleaseNotes::shouldShow("0.1.0", "0.2.0", true));
    EXPECT_FALSE(ReleaseNotes::shouldShow(std::nullopt, "0.0.1", true));
    EXPECT_FALSE(ReleaseNotes::shouldShow("0.3", "0.2.0", true));
}

}  // namespace
}  // namespace korvix_app::onboarding
