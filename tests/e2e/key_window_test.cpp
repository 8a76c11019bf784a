// Which of Korvix's windows has the keys, with the real program on the
// korvix-sim desktop: after the strip overview goes, a pop-up menu ends or a
// window closes, the next window of Korvix in front takes them, as on a Mac,
// so Escape, Return and Command-W act without a click; and a pop-up menu takes
// the arrows, Return and Escape while it shows.

#include <gtest/gtest.h>

#include "base/json/reader.h"
#include "base/json/writer.h"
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

}  // namespace
}  // namespace korvix::e2e
