// The Profiles pane of the real program on the korvix-sim desktop: a profile
// made there is what scripts list and is still there after a restart; a hot
// key recorded in its editor is registered with the desktop and applies it.

#include <gtest/gtest.h>

#include "app/core/settings/persisted_settings.h"
#include "base/json/writer.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using json::Value;

// Opens the Profiles pane and waits for `element` in it; says what failed.
::testing::AssertionResult openProfiles(KorvixOnDesktop& korvix, const std::string& element) {
    if (korvix.run_again({"korvix://profiles"}).status != 0) return ::testing::AssertionFailure() << "the link";
    if (!korvix.wait_for_window("settings")) return ::testing::AssertionFailure() << "no settings window";
    // A new version's first opening tells what is new, on a sheet over the window.
    if (korvix.wait_for_window("settings.whatsNew", {}, 2s)) {
        if (korvix.click_element("settings.whatsNew.continue").status != 0)
            return ::testing::AssertionFailure() << "what's new stays";
        if (!korvix.wait_until_gone("settings.whatsNew")) return ::testing::AssertionFailure() << "what's new stays";
    }
    if (korvix.wait_for_element(element)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no " << element << " in " << json::to_compact(Value(korvix.windows()));
}

std::string listedProfiles(KorvixOnDesktop& korvix) {
    return korvix.dbus_send({"--dest=com.korvix.mac", "/com/korvix/mac", "com.korvix.mac.Scripting.ListProfiles"}).out;
}

std::size_t hotKeyCount(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    const Value* keys = state.find("hotKeys");
    return keys && keys->is_array() ? keys->as_array().size() : 0;
}

TEST(ProfilesPane, AProfileMadeInThePaneIsListedForScriptsAndSurvivesARestart) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    {
        KorvixOnDesktop korvix(desktop, R"({"onboarded": true, "profiles": []})", true);
        ASSERT_TRUE(korvix.started()) << korvix.log();
        ASSERT_TRUE(openProfiles(korvix, "profiles.add-first")) << korvix.log();
        const auto add = korvix.click_element("profiles.add-first");
        ASSERT_EQ(add.status, 0) << add.err;
        ASSERT_TRUE(korvix.wait_for_window("profiles.editor")) << korvix.log();
        ASSERT_EQ(korvix.click_element("profiles.editor.done").status, 0);
        EXPECT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();
        EXPECT_TRUE(eventually([&] { return listedProfiles(korvix).find("\"Profile 1\"") != std::string::npos; }))
            << listedProfiles(korvix) << korvix.log();
    }
    KorvixOnDesktop again(desktop, "", true);
    ASSERT_TRUE(again.started()) << again.log();
    EXPECT_TRUE(eventually([&] { return listedProfiles(again).find("\"Profile 1\"") != std::string::npos; }))
        << listedProfiles(again) << again.log();
}

TEST(ProfilesPane, AHotKeyRecordedInTheEditorIsRegisteredAndAppliesTheProfile) {
    if (std::string answer; !engine_answers_status(answer)) GTEST_SKIP() << answer;
    DesktopDaemon desktop;
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    korvix_app::settings::AppConfiguration wide;
    wide.gap = 60;
    const auto profile = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Wide", wide);
    settings.profiles = {profile};
    KorvixOnDesktop korvix(desktop, json::to_indented(settings.encode()));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    ASSERT_TRUE(eventually([&] { return hotKeyCount(korvix) > 0; })) << korvix.log();
    const std::size_t before = hotKeyCount(korvix);

    const std::string edit = "profiles.edit." + profile.id.text();
    ASSERT_TRUE(openProfiles(korvix, edit)) << korvix.log();
    ASSERT_EQ(korvix.click_element(edit).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("profiles.editor")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("profiles.hotkey.record")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.hotkey.record").status, 0);
    ASSERT_EQ(korvix.key("ctrl+alt+cmd+p").status, 0);
    EXPECT_TRUE(eventually([&] { return hotKeyCount(korvix) == before + 1; })) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.editor.done").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();

    // The engine takes the profile's gap: the windows move from where they had settled.
    std::map<std::uint64_t, Value> tiled;
    int agreeing = 0;
    ASSERT_TRUE(eventually([&] {
        auto now = desktop.frames();
        agreeing = !now.empty() && now == tiled ? agreeing + 1 : 0;
        tiled = std::move(now);
        return agreeing >= 5;
    }));
    ASSERT_EQ(korvix.key("ctrl+alt+cmd+p").status, 0);
    EXPECT_TRUE(eventually([&] { return desktop.frames() != tiled; })) << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
