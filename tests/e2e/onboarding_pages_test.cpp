// Every onboarding page shows whole in the window as the real program opens
// it on the korvix-sim desktop: the permission page with its repair offer
// and Reset Permission button, the style page with the built-in screen's
// opt-out and the Mac setup warning, each above the footer without
// scrolling, and the window keeps its size from page to page.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

constexpr double footerHeight = 64;

// The element shows whole above the footer of the onboarding window, and can
// be clicked where it is: the page did not have to scroll to it.
::testing::AssertionResult showsWholeAboveTheFooter(KorvixOnDesktop& korvix, const std::string& identifier) {
    const auto window = korvix.window("onboarding");
    if (!window) return ::testing::AssertionFailure() << "no onboarding window";
    const Value& frame = *window->find("frame");
    const double footerTop = KorvixOnDesktop::number(frame, "y") + KorvixOnDesktop::number(frame, "h") - footerHeight;
    for (const Value& e : window->find("elements")->as_array()) {
        if (KorvixOnDesktop::text(e, "identifier") != identifier) continue;
        const Value& at = *e.find("frame");
        const double bottom = KorvixOnDesktop::number(at, "y") + KorvixOnDesktop::number(at, "h");
        if (!KorvixOnDesktop::flag(e, "hittable"))
            return ::testing::AssertionFailure() << identifier << " is scrolled out";
        if (bottom > footerTop + 0.5)
            return ::testing::AssertionFailure() << identifier << " ends at " << bottom << ", under the footer at "
                                               << footerTop;
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << identifier << " is not listed";
}

// Where the page's title stands, to tell that the page has not scrolled.
std::optional<double> titleTop(KorvixOnDesktop& korvix) {
    const auto title = korvix.element("onboarding.title");
    if (!title || !KorvixOnDesktop::flag(*title, "hittable")) return std::nullopt;
    return KorvixOnDesktop::number(*title->find("frame"), "y");
}

double onboardingWindowHeight(KorvixOnDesktop& korvix) {
    const auto window = korvix.window("onboarding");
    return window ? KorvixOnDesktop::number(*window->find("frame"), "h") : 0;
}

TEST(OnboardingPages, EveryPageShowsWholeInTheWindowAsItOpens) {
    DesktopDaemon desktop;  // a laptop whose edge tiling is on, with an external display
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    ASSERT_EQ(desktop.drive({"set-trust", "off"}).status, 0);
    ASSERT_EQ(desktop.drive({"add-display", "1920x1080"}).status, 0);
    KorvixOnDesktop korvix(desktop, "{}");
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("onboarding.0.primary")) << korvix.log();
    const double opened = onboardingWindowHeight(korvix);

    // The permission page, with the repair offered.
    korvix.click_element("onboarding.0.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.repair")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_still("onboarding.title"));
    const std::optional<double> titleAt = titleTop(korvix);
    ASSERT_TRUE(titleAt);
    korvix.click_element("onboarding.repair");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.reset")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_still("onboarding.reset", 1));
    EXPECT_TRUE(showsWholeAboveTheFooter(korvix, "onboarding.repair-section"));
    EXPECT_TRUE(showsWholeAboveTheFooter(korvix, "onboarding.reset"));
    EXPECT_EQ(titleTop(korvix), titleAt) << "the page did not scroll to them";
    EXPECT_EQ(onboardingWindowHeight(korvix), opened);

    // Granted, the style page follows by itself.
    ASSERT_EQ(desktop.drive({"set-trust", "on"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("onboarding.setup-warning", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label").starts_with("Turn off macOS edge tiling");
    })) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_still("onboarding.setup-warning", 1));
    EXPECT_TRUE(showsWholeAboveTheFooter(korvix, "onboarding.leaveBuiltIn"));
    EXPECT_TRUE(showsWholeAboveTheFooter(korvix, "onboarding.setup-warning"));
    EXPECT_EQ(titleTop(korvix), titleAt) << "the page did not scroll to them";
    EXPECT_EQ(onboardingWindowHeight(korvix), opened);

    korvix.click_element("onboarding.2.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.3.primary")) << korvix.log();
    EXPECT_EQ(onboardingWindowHeight(korvix), opened);
}

}  // namespace
}  // namespace korvix::e2e
