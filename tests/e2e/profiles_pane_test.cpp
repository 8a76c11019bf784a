// The Profiles pane of the real program on the korvix-sim desktop: a profile
// made there is what scripts list and is still there after a restart; a hot
// key recorded in its editor is registered with the desktop and applies it;
// applying a profile with a Dock asks before the Dock changes.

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

// The simulated Dock's preferences and how often it restarted.
struct DockState {
    std::string apps;  // persistent-apps as compact JSON, "" when absent
    std::string tileSize;
    int restarts = 0;
    friend bool operator==(const DockState&, const DockState&) = default;
};

std::ostream& operator<<(std::ostream& out, const DockState& dock) {
    return out << dock.apps << " size " << dock.tileSize << " restarts " << dock.restarts;
}

DockState dockState(KorvixOnDesktop& korvix) {
    const Value state = korvix.app_state();
    DockState dock;
    if (const Value* prefs = state.find("preferences"); prefs && prefs->is_object())
        if (const Value* domain = prefs->find("com.apple.dock"); domain && domain->is_object()) {
            if (const Value* apps = domain->find("persistent-apps")) dock.apps = json::to_compact(*apps);
            if (const Value* size = domain->find("tilesize")) dock.tileSize = json::to_compact(*size);
        }
    if (const Value* runs = state.find("toolRuns"); runs && runs->is_array())
        for (const Value& run : runs->as_array())
            if (const Value* arguments = run.find("arguments"); arguments && json::to_compact(*arguments) == R"(["Dock"])")
                ++dock.restarts;
    return dock;
}

TEST(ProfilesPane, ApplyingAProfileWithADockAsksBeforeTheDockChanges) {
    DesktopDaemon desktop("empty");
    ASSERT_TRUE(desktop.ready()) << desktop.daemon_errors();
    // A user's Dock of Finder and Terminal; the profile's Notes and Safari are
    // installed but not in it, so applying the profile changes the Dock.
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.dock", "persistent-apps",
                             R"([{"tile-type":"file-tile","tile-data":{"bundle-identifier":"com.apple.finder",)"
                             R"("file-label":"Finder"}},{"tile-type":"file-tile","tile-data":{)"
                             R"("bundle-identifier":"com.apple.Terminal","file-label":"Terminal"}}])"})
                  .status,
              0);
    ASSERT_EQ(desktop.drive({"set-pref", "com.apple.dock", "tilesize", "48"}).status, 0);
    for (const auto& [bundle, name] : {std::pair{"com.apple.Notes", "Notes"}, std::pair{"com.apple.Safari", "Safari"}})
        ASSERT_EQ(desktop.drive({"install-app", "--bundle-id", bundle, "--name", name}).status, 0);

    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    korvix_app::settings::AppConfiguration wide, narrow;
    wide.gap = 60;
    narrow.gap = 30;
    auto docked = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Docked", wide);
    docked.dock = korvix_app::dock::ProfileDock{{"com.apple.Notes", "com.apple.Safari"}, 64, std::nullopt, true};
    const auto plain = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Plain", narrow);
    settings.profiles = {docked, plain};
    KorvixOnDesktop korvix(desktop, json::to_indented(settings.encode()));
    ASSERT_TRUE(korvix.started()) << korvix.log();
    const DockState before = dockState(korvix);
    ASSERT_NE(before.apps.find("com.apple.Terminal"), std::string::npos) << before;

    const std::string applyDocked = "profiles.apply." + docked.id.text();
    // Applies the docked profile and waits for the question; says what failed.
    auto ask = [&]() -> ::testing::AssertionResult {
        if (!korvix.wait_for_element(applyDocked)) return ::testing::AssertionFailure() << "no " << applyDocked;
        if (korvix.click_element(applyDocked).status != 0) return ::testing::AssertionFailure() << "the click";
        const auto sheet = korvix.wait_for_window("confirmationSheet");
        if (!sheet) return ::testing::AssertionFailure() << "no question";
        if (KorvixOnDesktop::text(*sheet, "label") != "Change your Dock?")
            return ::testing::AssertionFailure() << "asked " << KorvixOnDesktop::text(*sheet, "label");
        return ::testing::AssertionSuccess();
    };

    // Cancel keeps the Dock as it was (and saves no copy of it, so the next
    // apply asks again).
    ASSERT_TRUE(openProfiles(korvix, applyDocked)) << korvix.log();
    ASSERT_TRUE(ask()) << korvix.log();
    EXPECT_EQ(dockState(korvix), before);
    ASSERT_EQ(korvix.click_element("Cancel").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();
    EXPECT_EQ(dockState(korvix), before);

    // The layout was applied all the same: apply another profile to offer the docked one again.
    const std::string applyPlain = "profiles.apply." + plain.id.text();
    ASSERT_TRUE(korvix.wait_for_element(applyPlain)) << korvix.log();
    ASSERT_EQ(korvix.click_element(applyPlain).status, 0);
    ASSERT_TRUE(ask()) << korvix.log();
    EXPECT_EQ(dockState(korvix), before);
    ASSERT_EQ(korvix.click_element("Change Dock").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("confirmationSheet")) << korvix.log();
    DockState after;
    EXPECT_TRUE(eventually([&] {
        after = dockState(korvix);
        return after.restarts == before.restarts + 1;
    })) << after << korvix.log();
    const auto notes = after.apps.find("com.apple.Notes"), safari = after.apps.find("com.apple.Safari");
    EXPECT_TRUE(notes != std::string::npos && safari != std::string::npos && notes < safari) << after;
    EXPECT_EQ(after.apps.find("com.apple.Terminal"), std::string::npos) << after;
    EXPECT_EQ(after.tileSize, "64.0");
    EXPECT_TRUE(std::filesystem::exists(desktop.folder / "data" / "Korvix" / "dock-original.json"));
}

}  // namespace
}  // namespace korvix::e2e
