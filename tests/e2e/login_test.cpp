// Launch at login on the desktop. The General pane's switch registers Korvix
// as a login item; one that waits for approval opens System Settings at Login
// Items, and so does the pane's "Open System Settings" link. A login then
// starts Korvix with no window, whether the user has finished onboarding or
// not (and, onboarded, with the engine running), while a start by hand still
// opens onboarding.

#include <gtest/gtest.h>

#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

Value appState(KorvixOnDesktop& korvix, const char* key) {
    const Value state = korvix.app_state();
    const Value* value = state.find(key);
    return value ? *value : Value();
}

// How many times System Settings was opened at Login Items.
int loginItemsOpenings(KorvixOnDesktop& korvix) {
    const Value settings = appState(korvix, "systemSettings");
    if (!settings.is_object() || KorvixOnDesktop::text(settings, "pane") != "Login Items") return 0;
    return int(KorvixOnDesktop::number(settings, "openings"));
}

// The windows that show, besides the panel.
std::vector<std::string> windowsShown(KorvixOnDesktop& korvix) {
    std::vector<std::string> shown;
    for (const Value& w : korvix.windows())
        if (KorvixOnDesktop::flag(w, "visible") && KorvixOnDesktop::text(w, "identifier") != "popover")
            shown.push_back(KorvixOnDesktop::text(w, "identifier"));
    return shown;
}

TEST(Login, ALoginStartsKorvixWithoutAWindowAndAStartByHandStillOpensOnboarding) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // Nothing worth fixing on this Mac: a finding coming in above the switch would move it.
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.WindowManager", "EnableTilingByEdgeDrag", "false"}).status, 0);
    ASSERT_EQ(desktop.drive({"login-item", "notRegistered", "--needs-approval"}).status, 0);
    {
        KorvixOnDesktop korvix(desktop, notes_seen());
        ASSERT_TRUE(korvix.started()) << korvix.log();
        ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
        ASSERT_TRUE(korvix.wait_until_still("general.launch-login.switch", 10)) << korvix.log();
        ASSERT_EQ(korvix.click_element("general.launch-login.switch").status, 0) << korvix.log();
        EXPECT_TRUE(eventually([&] { return loginItemsOpenings(korvix) == 1; })) << korvix.log();
        EXPECT_EQ(appState(korvix, "loginItem").as_string(), "requiresApproval");
        ASSERT_TRUE(korvix.wait_until_still("general.open-login-items", 10)) << korvix.log();
        ASSERT_EQ(korvix.click_element("general.open-login-items").status, 0) << korvix.log();
        EXPECT_TRUE(eventually([&] { return loginItemsOpenings(korvix) == 2; })) << korvix.log();
    }
    // The user allows it in System Settings.
    ASSERT_EQ(desktop.drive({"login-item", "enabled"}).status, 0);

    {
        KorvixOnDesktop korvix(desktop, R"({"onboarded": false})", false, {.atLogin = true});
        ASSERT_TRUE(korvix.started()) << korvix.log();
        // The start is over once a click on the status item opens the panel:
        // a window the start opens would have come before it.
        ASSERT_TRUE(korvix.open_panel()) << korvix.log();
        EXPECT_TRUE(windowsShown(korvix).empty()) << "no onboarding at login\n" << korvix.log();
    }
    {
        KorvixOnDesktop korvix(desktop, notes_seen(), false, {.atLogin = true});
        ASSERT_TRUE(korvix.started()) << korvix.log();
        EXPECT_TRUE(eventually([&] { return !korvix.engine_status().empty(); })) << korvix.log();
        // The start is over once a click on the status item opens the panel:
        // a window the start opens would have come before it.
        ASSERT_TRUE(korvix.open_panel()) << korvix.log();
        EXPECT_TRUE(windowsShown(korvix).empty()) << korvix.log();
    }
    {
        KorvixOnDesktop korvix(desktop, R"({"onboarded": false})");
        ASSERT_TRUE(korvix.started()) << korvix.log();
        EXPECT_TRUE(korvix.wait_for_window("onboarding")) << korvix.log();
    }
}

}  // namespace
}  // namespace korvix::e2e
