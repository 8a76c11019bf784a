// Which of Korvix's windows has the keys, with the real program on the
// korvix-sim desktop: after the strip overview goes, a pop-up menu ends or a
// window closes, the next window of Korvix in front takes them, as on a Mac,
// so Escape, Return and Command-W act without a click; and a pop-up menu takes
// the arrows, Return and Escape while it shows.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "base/json/writer.h"
#include "app/core/settings/persisted_settings.h"
#include "app/core/store/app_store.h"
#include "tests/e2e/korvix_desktop_test.h"
#include "tests/e2e/korvix_on_desktop.h"
#include "tests/e2e/pop_up_buttons.h"

namespace korvix::e2e {
namespace {

using KeyWindow = KorvixDesktopTest;

using json::Value;

TEST_F(KeyWindow, AfterTheStripOverviewTheSettingsWindowHasTheKeysAgain) {
    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_TRUE(eventually([&] { return korvix.menu_item_enabled("View", "Strip Overview"); })) << korvix.log();

    const auto overview = desktop.drive({"click-menu", "View", "Strip Overview"});
    ASSERT_EQ(overview.status, 0) << overview.err;
    ASSERT_TRUE(korvix.wait_until_key("overlay.overview")) << korvix.log();
    ASSERT_EQ(korvix.key("escape").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("overlay.overview")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("settings")) << json::to_compact(Value(korvix.windows()));
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();
}

// The rules of settings.json, as text.
std::string rulesSaved(KorvixOnDesktop& korvix) {
    const auto settings = json::parse_value(korvix.settings_text());
    const Value* configuration = settings ? settings->find("configuration") : nullptr;
    const Value* rules = configuration ? configuration->find("rules") : nullptr;
    return rules ? json::to_compact(*rules) : std::string();
}

// The option the rule editor's "Initial placement" pop-up button shows.
std::string placementShown(KorvixOnDesktop& korvix) {
    return pop_up_choice(korvix, "rules.editor", "Initial placement");
}

// The rule editor's "Initial placement" pop-up: the arrows, Return and Escape
// work its menu while the editor stays key, and once a choice is made the
// editor has the keys again, so Return presses Done.
TEST_F(KeyWindow, APopUpMenuTakesTheKeysAndTheSheetItOpenedFromKeepsThem) {
    ASSERT_EQ(desktop.drive({"install-app", "--bundle-id", "com.example.Floater", "--name", "Floater"}).status, 0);
    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "apps", "Apps")) << korvix.log();
    ASSERT_EQ(desktop.drive({"panel-answer", "--path", "/Applications/Floater.app"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_element("rules.add-first")) << korvix.log();
    ASSERT_EQ(korvix.click_element("rules.add-first").status, 0);
    ASSERT_TRUE(korvix.wait_until_key("rules.editor")) << korvix.log();
    // The row's title, a line of body text, is found first.
    ASSERT_TRUE(korvix.wait_until_still("Initial placement", 14)) << korvix.log();
    ASSERT_EQ(placementShown(korvix), "App default");

    auto openMenu = [&] { return open_pop_up(desktop, korvix, "rules.editor", "Initial placement", "Center"); };
    ASSERT_TRUE(openMenu()) << json::to_compact(Value(korvix.windows()));
    const auto editor = korvix.window("rules.editor");
    EXPECT_TRUE(editor && KorvixOnDesktop::flag(*editor, "key")) << "the sheet stays key while its menu shows";
    ASSERT_EQ(korvix.key("down").status, 0);
    ASSERT_EQ(korvix.key("return").status, 0);
    EXPECT_TRUE(eventually([&] { return placementShown(korvix) == "Center"; }))
        << "the item after the chosen one: " << placementShown(korvix);
    EXPECT_TRUE(eventually([&] { return !korvix.element("Left half"); })) << "the menu closed";

    ASSERT_TRUE(openMenu()) << korvix.log();
    ASSERT_EQ(korvix.key("down").status, 0);
    ASSERT_EQ(korvix.key("escape").status, 0);
    EXPECT_TRUE(eventually([&] { return !korvix.element("Left half"); })) << "Escape closes it";
    EXPECT_EQ(placementShown(korvix), "Center") << "and chooses nothing";

    // A choice made with the pointer; then Return presses Done.
    ASSERT_TRUE(openMenu()) << korvix.log();
    ASSERT_EQ(korvix.click_element("Right half").status, 0);
    ASSERT_TRUE(eventually([&] { return placementShown(korvix) == "Right half"; })) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("rules.editor")) << json::to_compact(Value(korvix.windows()));
    ASSERT_EQ(korvix.key("return").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("rules.editor")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return rulesSaved(korvix).find("2:2:1:0:1:2") != std::string::npos; }))
        << rulesSaved(korvix) << korvix.log();
}

// Onboarding stays open after a Turn On that found the permission gone; the
// settings window opened over it and closed with Command-W leaves the
// onboarding window the keys, and Return turns Korvix on from it.
TEST_F(KeyWindow, ClosingTheSettingsWindowLeavesTheOnboardingWindowTheKeys) {
    KorvixOnDesktop& korvix = start_korvix("{}");
    for (int page = 0; page < 3; ++page) {
        const std::string primary = "onboarding." + std::to_string(page) + ".primary";
        ASSERT_TRUE(korvix.wait_for_element(primary)) << primary << korvix.log();
        ASSERT_EQ(korvix.click_element(primary).status, 0) << primary;
    }
    ASSERT_TRUE(korvix.wait_for_element("onboarding.3.primary")) << korvix.log();
    ASSERT_EQ(desktop.drive({"set-trust", "off"}).status, 0);
    ASSERT_EQ(korvix.click_element("onboarding.3.primary").status, 0);
    ASSERT_TRUE(eventually([&] {
        const auto settings = json::parse_value(korvix.settings_text());
        return settings && KorvixOnDesktop::flag(*settings, "onboarded");
    })) << korvix.settings_text();
    ASSERT_TRUE(korvix.wait_for_element("onboarding.3.primary", [](const Value& e) {
        return KorvixOnDesktop::flag(e, "enabled");
    })) << "the window stays, with Turn On again" << korvix.log();

    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    ASSERT_TRUE(korvix.window("onboarding")) << "both windows show";
    ASSERT_TRUE(korvix.wait_until_key("settings")) << korvix.log();
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("onboarding")) << json::to_compact(Value(korvix.windows()));
    ASSERT_EQ(desktop.drive({"set-trust", "on"}).status, 0);
    ASSERT_EQ(korvix.key("return").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("onboarding")) << korvix.log();
    EXPECT_TRUE(eventually([&] { return korvix.engine_status().find("\"version\":1") != std::string::npos; }))
        << korvix.log();
}

// The identifier of Korvix's key window; empty while none is key.
std::string keyWindow(KorvixOnDesktop& korvix) {
    for (const Value& w : korvix.windows())
        if (KorvixOnDesktop::flag(w, "key")) return KorvixOnDesktop::text(w, "identifier");
    return {};
}

// Clicks another application's window where no window of Korvix covers it:
// that application comes forward, and no window of Korvix is key.
::testing::AssertionResult anotherApplicationInFront(DesktopDaemon& desktop, KorvixOnDesktop& korvix) {
    std::vector<Box> korvixFrames;
    for (const Value& w : korvix.windows()) korvixFrames.push_back(Box::of(w.find("frame")));
    auto covered = [&](double x, double y) {
        for (const Box& b : korvixFrames)
            if (x >= b.x && x < b.right() && y >= b.y && y < b.bottom()) return true;
        return false;
    };
    const Value windows = desktop.view("windows");
    for (const Value& w : windows.is_array() ? windows.as_array() : json::Array{}) {
        const Box frame = Box::of(w.find("frame"));
        for (auto [x, y] : {std::pair{frame.x + 20, frame.y + 40}, {frame.right() - 20, frame.y + 40},
                            {frame.x + 20, frame.bottom() - 20}, {frame.right() - 20, frame.bottom() - 20}}) {
            if (frame.w < 60 || frame.h < 80 || covered(x, y)) continue;
            const std::string at = std::to_string(int(x)) + "," + std::to_string(int(y));
            if (desktop.drive({"press", at}).status != 0 || desktop.drive({"release", at}).status != 0) continue;
            if (eventually([&] { return keyWindow(korvix).empty(); })) return ::testing::AssertionSuccess();
        }
    }
    return ::testing::AssertionFailure() << "no window of another application took the keys: "
                                         << json::to_compact(Value(korvix.windows()));
}

// A user who went through onboarding, has read this version's notes and keeps one profile.
std::string settingsWithProfile(korvix_app::settings::LayoutProfile profile) {
    korvix_app::settings::PersistedSettings settings;
    settings.onboarded = true;
    settings.lastSeenVersion = korvix_app::store::AppStore::currentVersion();
    settings.profiles.push_back(std::move(profile));
    return json::to_indented(settings.encode());
}

// With the profile editor open over settings, the editor holds the keys: after
// a sheet over it ends (the desk captured, the release notes read), and after
// the settings window is brought forward (Command-comma, the panel's
// Settings…, a link), so Return and Escape act on it and Command-W never
// closes settings under it. Once the editor is done, settings has the keys.
TEST_F(KeyWindow, TheSheetInFrontHoldsTheKeysOfTheSettingsWindow) {
    const auto profile = korvix_app::settings::LayoutProfile::make(korvix_app::ids::Uuid::random(), "Work",
                                                                   korvix_app::settings::AppConfiguration{});
    KorvixOnDesktop& korvix = start_korvix(settingsWithProfile(profile));
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "profiles", "Profiles")) << korvix.log();
    const std::string edit = "profiles.edit." + profile.id.text();
    ASSERT_TRUE(korvix.wait_for_element(edit)) << korvix.log();
    ASSERT_EQ(korvix.click_element(edit).status, 0);
    ASSERT_TRUE(korvix.wait_until_key("profiles.editor")) << korvix.log();

    // A desk captured from the editor: the capture sheet stands over it, and Return captures.
    ASSERT_TRUE(korvix.wait_for_element("profiles.desk.header")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.desk.header").status, 0);
    ASSERT_TRUE(korvix.wait_for_element("profiles.desk.capture")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.desk.capture").status, 0);
    ASSERT_TRUE(korvix.wait_until_key("profiles.deskCapture")) << korvix.log();
    ASSERT_EQ(korvix.key("return").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.deskCapture")) << korvix.log();
    EXPECT_TRUE(korvix.wait_until_key("profiles.editor")) << json::to_compact(Value(korvix.windows()));

    // Help > What's new over the editor, read with Escape.
    ASSERT_EQ(desktop.drive({"click-menu", "Help", "What\u2019s new"}).status, 0);
    ASSERT_TRUE(korvix.wait_until_key("settings.whatsNew")) << korvix.log();
    ASSERT_EQ(korvix.key("escape").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("settings.whatsNew")) << korvix.log();
    EXPECT_TRUE(korvix.wait_until_key("profiles.editor")) << json::to_compact(Value(korvix.windows()));

    // Each way of bringing the settings window forward: Command-comma while
    // Korvix is in front, the panel and a link from another application.
    struct Opener {
        std::string name;
        bool fromAnotherApplication;
        std::function<bool()> open;
    };
    const std::vector<Opener> openers = {
        {"Command-comma", false, [&] { return korvix.key("cmd+comma").status == 0; }},
        {"the panel's Settings…", true,
         [&] { return korvix.open_panel() && korvix.click_element("popover.settings").status == 0; }},
        {"a link", true, [&] { return korvix.run_again({"korvix://settings"}).status == 0; }},
    };
    for (const Opener& opener : openers) {
        if (opener.fromAnotherApplication) {
            ASSERT_TRUE(anotherApplicationInFront(desktop, korvix)) << opener.name;
        }
        ASSERT_TRUE(opener.open()) << opener.name << korvix.log();
        EXPECT_TRUE(eventually([&] {
            const std::string key = keyWindow(korvix);
            return !key.empty() && key != "popover";
        })) << opener.name << korvix.log();
        // The settings window never takes them from its sheet, not even for a moment later on.
        EXPECT_FALSE(eventually([&] { return keyWindow(korvix) == "settings"; }, 2s))
            << opener.name << json::to_compact(Value(korvix.windows()));
        EXPECT_EQ(keyWindow(korvix), "profiles.editor") << opener.name << json::to_compact(Value(korvix.windows()));
    }

    // Command-W goes to the editor, not to the window under it.
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();
    EXPECT_TRUE(korvix.window("settings")) << "settings stays open";
    EXPECT_TRUE(korvix.wait_until_key("settings")) << json::to_compact(Value(korvix.windows()));

    // The editor opened again and ended with Done: settings has the keys.
    ASSERT_EQ(korvix.click_element(edit).status, 0);
    ASSERT_TRUE(korvix.wait_until_key("profiles.editor")) << korvix.log();
    ASSERT_EQ(korvix.click_element("profiles.editor.done").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("profiles.editor")) << korvix.log();
    EXPECT_TRUE(korvix.wait_until_key("settings")) << json::to_compact(Value(korvix.windows()));
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();
}

// The release notes at the first opening after an update: Command-W reads
// them as Continue does, so they do not come again.
TEST_F(KeyWindow, CommandWOnTheReleaseNotesMarksThemRead) {
    KorvixOnDesktop& korvix = start_korvix();
    ASSERT_TRUE(korvix.release_notes_due());
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    ASSERT_TRUE(korvix.wait_until_key("settings.whatsNew")) << korvix.log();
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("settings.whatsNew")) << korvix.log();
    EXPECT_TRUE(korvix.window("settings"));
    EXPECT_TRUE(eventually([&] { return !korvix.release_notes_due(); })) << korvix.settings_text();
    EXPECT_TRUE(korvix.wait_until_key("settings")) << json::to_compact(Value(korvix.windows()));
}

// Escape in the search field clears the search; a link to a pane the search
// hides shows that pane.
TEST_F(KeyWindow, EscapeClearsTheSettingsSearchAndALinkShowsThePaneItHid) {
    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    auto search = [&](const std::string& text) {
        return korvix.click_element("settings.search").status == 0 && korvix.type(text).status == 0 &&
               korvix.wait_for_element("settings.search", [&](const Value& e) {
                   return KorvixOnDesktop::text(e, "value") == text;
               });
    };
    ASSERT_TRUE(search("zzz")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("settings.search.empty")) << korvix.log();
    ASSERT_EQ(korvix.key("escape").status, 0);
    EXPECT_TRUE(korvix.wait_for_element("settings.search", [](const Value& e) {
        return KorvixOnDesktop::text(e, "value").empty();
    })) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_element("settings.sidebar.profiles")) << korvix.log();
    EXPECT_TRUE(korvix.window("settings")) << "Escape cleared the field and did nothing else";

    ASSERT_TRUE(search("zzz")) << korvix.log();
    ASSERT_TRUE(korvix.wait_for_element("settings.search.empty")) << korvix.log();
    ASSERT_EQ(korvix.run_again({"korvix://settings?pane=profiles"}).status, 0);
    EXPECT_TRUE(korvix.wait_for_window("settings", [](const Value& w) {
        return KorvixOnDesktop::text(w, "title") == "Profiles" && KorvixOnDesktop::has_element(w, "settings.pane.profiles") &&
               !KorvixOnDesktop::has_element(w, "settings.search.empty");
    })) << json::to_compact(Value(korvix.windows()));
}

}  // namespace
}  // namespace korvix::e2e
