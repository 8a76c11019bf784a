// Helping the user grant the Accessibility permission: the tools are started
// with fixed argument vectors, the alert's answers lead to the prompt, a reset
// or nothing, and the alert refuses to run off the main thread.

#include <gmock/gmock.h>

#include <thread>

#include "engine/platform/accessibility_permission.h"
#include "engine/platform/main_thread.h"
#include "tests/desktop/platform/sim_desktop_fixture.h"

namespace korvix_engine::platform {
namespace {

using ::testing::ElementsAre;

// The fixture adds no state of its own: `ports` is what the code under test is given, and
// `desktop` is where a test scripts the answers and reads back what happened.
class AccessibilityPermission : public testing::SimDesktopTest {
protected:
    // Whichever thread builds the fixture counts as the main one. The test body runs on that same
    // thread, so its direct calls are allowed and a call from a std::thread is not.
    AccessibilityPermission() { record_main_thread(); }
};

TEST_F(AccessibilityPermission, ThePrivacyPaneOpensWithAFixedUrl) {
    open_accessibility_settings(*ports);
    const auto runs = desktop->tool_runs();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].path, "/usr/bin/open");
    // The URL has to arrive as one whole argument, not split or joined with others.
    EXPECT_THAT(runs[0].arguments,
                ElementsAre("x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility"));
    EXPECT_FALSE(runs[0].waited);
}

TEST_F(AccessibilityPermission, TheAlertsAnswersPromptResetOrDoNothing) {
    // One answer is used up by each alert, in order: 1000 is the first button, 1001 the second,
    // 1002 the third.
    desktop->set_alert_answers({1000, 1001, 1002});
    show_accessibility_instructions(*ports);  // continue
    EXPECT_EQ(desktop->trust_prompts(), 1);
    EXPECT_TRUE(desktop->tool_runs().empty());

    show_accessibility_instructions(*ports);  // reset, then prompt
    const auto runs = desktop->tool_runs();
    // The desktop keeps its whole history, so a size of 1 also confirms that the first alert
    // started no tool.
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].path, "/usr/bin/tccutil");
    EXPECT_THAT(runs[0].arguments, ElementsAre("reset", "Accessibility", "com.korvix.mac"));
    // The reset is waited for, unlike the opening of the pane, because the prompt that follows
    // depends on it being done.
    EXPECT_TRUE(runs[0].waited);
    EXPECT_EQ(desktop->trust_prompts(), 2);

    show_accessibility_instructions(*ports);  // not now
    // The count runs on over the three calls, 1, 2, 2: the third answer adds nothing.
    EXPECT_EQ(desktop->trust_prompts(), 2);

    const auto alerts = desktop->alerts_shown();
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[0].message, "Allow Ondrik to Control Windows");
    EXPECT_THAT(alerts[0].buttons, ElementsAre("Continue", "Reset Permission & Retry", "Not Now"));
    EXPECT_THAT(alerts[0].informative, ::testing::HasSubstr("Privacy & Security \u2192 Accessibility, then turn on ondrik ("));
}

TEST_F(AccessibilityPermission, TheAlertRefusesToRunOffTheMainThread) {
    // Joining at once means the call has returned before the alerts are read.
    std::thread([&] { show_accessibility_instructions(*ports); }).join();
    EXPECT_TRUE(desktop->alerts_shown().empty());
}

TEST_F(AccessibilityPermission, FromMacOS27ThePaneHasItsNewName) {
    desktop->set_os_version({27, 0, 0});
    EXPECT_EQ(accessibility_pane_name(ports->workspace()), "Device Control and Data Access");
    // The text is built from the pane name it is handed, so the caller decides which name the user
    // reads.
    EXPECT_THAT(accessibility_instructions_text("Device Control and Data Access", "ondrik"),
                ::testing::HasSubstr("needs Device Control and Data Access permission"));
}

}  // namespace
}  // namespace korvix_engine::platform
