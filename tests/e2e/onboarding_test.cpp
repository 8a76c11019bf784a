// The first launch of the real program on the korvix-sim desktop: with no
// settings Korvix opens the onboarding window instead of managing windows;
// the permission page waits for the permission and moves on by itself once
// the desktop grants it; VoiceOver goes on to each new page's title; turning Korvix on saves the settings, starts the
// engine and shows the tutorial coach, which steps as the person moves
// windows with the keys. "Set up later" ends onboarding with the engine off.
// On a laptop with an external display the style page offers to leave the
// built-in screen as it is, and the engine then leaves that display alone.

#include <gtest/gtest.h>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

bool onboardedOnDisk(KorvixOnDesktop& korvix) {
    return korvix.settings_text().find("\"onboarded\": true") != std::string::npos ||
           korvix.settings_text().find("\"onboarded\":true") != std::string::npos;
}

bool regularPolicy(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    const Value* policies = state.find("activationPolicies");
    if (!policies || !policies->is_object()) return false;
    for (const auto& [client, policy] : policies->as_object())
        if (policy.is_string() && policy.as_string() == "regular") return true;
    return false;
}

// Whether the desktop has the VoiceOver cursor on this element of this window.
bool voiceOverCursorOn(KorvixOnDesktop& korvix, const std::string& window, const std::string& element) {
    const Value state = korvix.app_state();
    const Value* cursor = state.find("voiceOverCursor");
    if (!cursor || !cursor->is_object()) return false;
    const auto shown = korvix.window(window);
    return shown && KorvixOnDesktop::text(*cursor, "element") == element &&
           KorvixOnDesktop::number(*cursor, "window") == KorvixOnDesktop::number(*shown, "id");
}

// How many of the welcome page's three points show whole: each text ends above
// the footer (64 points) and the page's bottom margin (12), so the page does
// not cut it at the edge of a scrolling area.
int wholePromises(KorvixOnDesktop& korvix) {
    const auto window = korvix.window("onboarding");
    if (!window) return 0;
    const Value& frame = *window->find("frame");
    const double pageBottom = KorvixOnDesktop::number(frame, "y") + KorvixOnDesktop::number(frame, "h") - 64 - 12;
    int whole = 0;
    for (const char* promise : {"Windows line up side by side, never on top of each other.",
                                "Move along the line with the keyboard, trackpad or mouse.",
                                "Pause puts every window back where it was."})
        for (const Value& e : window->find("elements")->as_array()) {
            if (KorvixOnDesktop::text(e, "role") != "staticText" || KorvixOnDesktop::text(e, "label") != promise) continue;
            const Value& at = *e.find("frame");
            if (KorvixOnDesktop::number(at, "y") + KorvixOnDesktop::number(at, "h") <= pageBottom + 0.5) ++whole;
        }
    return whole;
}

TEST(Onboarding, AFirstLaunchWalksThroughThePagesToTheCoach) {
    std::string answer;
    if (!engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    ASSERT_EQ(desktop.drive({"set-trust", "off"}).status, 0);
    KorvixOnDesktop korvix(desktop, "{}");
    ASSERT_TRUE(korvix.started()) << korvix.log();

    ASSERT_TRUE(korvix.wait_for_window("onboarding")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return regularPolicy(korvix); })) << "a window shows, so does the Dock icon";
    EXPECT_TRUE(korvix.engine_status().empty()) << "no engine before onboarding ends";

    // The permission page waits while the desktop withholds the permission...
    ASSERT_TRUE(korvix.wait_for_element("onboarding.0.primary"));
    EXPECT_EQ(wholePromises(korvix), 3) << "the welcome page's points show whole";
    EXPECT_TRUE(korvix.app_state().find("voiceOverCursor")->is_null()) << "nothing moved it yet";
    korvix.click_element("onboarding.0.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.1.primary", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == "Open System Settings";
    })) << korvix.log();
    // VoiceOver reads the new page from its title, a heading; the step label is not listed.
    EXPECT_TRUE(eventually([&] { return voiceOverCursorOn(korvix, "onboarding", "onboarding.title"); }))
        << json::to_compact(*korvix.app_state().find("voiceOverCursor"));
    const auto title = korvix.wait_for_element("onboarding.title", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == "Allow Korvix to move windows";
    });
    ASSERT_TRUE(title) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::text(*title, "role"), "heading");
    const auto step = korvix.element("Step 2 of 4");
    EXPECT_TRUE(!step || KorvixOnDesktop::text(*step, "identifier") == "onboarding.steps")
        << "only the footer's dots say the step";
    korvix.click_element("onboarding.1.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.check.2", [](const Value& e) {
        return KorvixOnDesktop::text(e, "value") == "Waiting for access\u2026";
    })) << korvix.log();
    EXPECT_FALSE(korvix.element("onboarding.2.primary"));
    // ... and moves on by itself once it is granted.
    ASSERT_EQ(desktop.drive({"set-trust", "on"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("onboarding.2.primary")) << korvix.log();
    korvix.click_element("onboarding.2.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.3.primary")) << korvix.log();
    korvix.click_element("onboarding.3.primary");

    ASSERT_TRUE(korvix.wait_until_gone("onboarding")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return onboardedOnDisk(korvix); })) << korvix.settings_text();
    EXPECT_TRUE(eventually([&] { return korvix.engine_status().find("\"version\":1") != std::string::npos; }))
        << korvix.log();
    ASSERT_TRUE(korvix.wait_for_window("overlay.coach")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("overlay.coach.steps", [](const Value& e) {
        return KorvixOnDesktop::text(e, "label") == "Step 1 of 5";
    })) << korvix.log();

    // The first move: focus a neighbour with the keys. The first press may only
    // give a managed window the focus (Korvix's own window was in front), and a
    // window with no neighbour on one side is left the other way.
    bool stepped = false;
    for (int attempt = 0; attempt < 6 && !stepped; ++attempt) {
        ASSERT_EQ(korvix.key(attempt % 4 < 2 ? "ctrl+alt+l" : "ctrl+alt+h").status, 0);
        stepped = eventually([&] {
            const auto steps = korvix.element("overlay.coach.steps");
            return steps && KorvixOnDesktop::text(*steps, "label") == "Step 2 of 5";
        }, kTryAgainAfter, 50ms);
    }
    EXPECT_TRUE(stepped) << korvix.log();
}

TEST(Onboarding, SetUpLaterEndsOnboardingWithTheEngineOff) {
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    KorvixOnDesktop korvix(desktop, "{}");
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("onboarding.later")) << korvix.log();
    korvix.click_element("onboarding.later");
    ASSERT_TRUE(korvix.wait_until_gone("onboarding")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return onboardedOnDisk(korvix); })) << korvix.settings_text();
    EXPECT_TRUE(korvix.engine_status().empty()) << "management stays off";
    EXPECT_FALSE(korvix.window("overlay.coach"));
}

// The display's "enabled" in the engine's status document; null when it is not listed.
Value displayEnabled(const std::string& status, std::uint64_t display) {
    const auto parsed = json::parse_value(status);
    if (!parsed) return Value();
    const Value* state = parsed->find("state");
    const Value* displays = state ? state->find("displays") : nullptr;
    if (!displays || !displays->is_array()) return Value();
    for (const Value& d : displays->as_array())
        if (d.find("id") && d.find("id")->as_unsigned() == display && d.find("enabled")) return *d.find("enabled");
    return Value();
}

TEST(Onboarding, TheBuiltInScreenBesideAnExternalOneCanBeLeftAsItIs) {
    DesktopDaemon desktop;  // a laptop: its one display is built in
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    const auto added = desktop.drive({"add-display", "1920x1080"});
    ASSERT_EQ(added.status, 0) << added.err;
    const std::uint64_t external = std::stoull(added.out);
    std::uint64_t builtIn = 0;
    const Value displays = desktop.view("displays");
    ASSERT_TRUE(displays.is_array());
    for (const Value& d : displays.as_array())
        if (KorvixOnDesktop::flag(d, "builtIn")) builtIn = d.find("id")->as_unsigned();
    ASSERT_NE(builtIn, 0u);
    ASSERT_NE(builtIn, external);

    KorvixOnDesktop korvix(desktop, "{}");
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("onboarding.0.primary")) << korvix.log();
    korvix.click_element("onboarding.0.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.1.primary")) << korvix.log();
    korvix.click_element("onboarding.1.primary");
    const auto option = korvix.wait_for_element("onboarding.leaveBuiltIn");
    ASSERT_TRUE(option) << korvix.log();
    EXPECT_EQ(KorvixOnDesktop::text(*option, "label"), "Leave the built-in screen as it is");
    korvix.click_element("onboarding.leaveBuiltIn");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.leaveBuiltIn",
                                        [](const Value& e) { return KorvixOnDesktop::flag(e, "checked"); }))
        << korvix.log();
    korvix.click_element("onboarding.2.primary");
    ASSERT_TRUE(korvix.wait_for_element("onboarding.3.primary")) << korvix.log();
    korvix.click_element("onboarding.3.primary");
    ASSERT_TRUE(korvix.wait_until_gone("onboarding")) << korvix.log();

    std::string status;
    EXPECT_TRUE(eventually([&] {
        status = korvix.engine_status();
        return displayEnabled(status, builtIn) == Value(false);
    })) << status << korvix.log();
    EXPECT_EQ(displayEnabled(status, external), Value(true)) << status;
}

}  // namespace
}  // namespace korvix::e2e
