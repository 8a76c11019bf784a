// Korvix's menus in the desktop's menu bar: none while only its status item
// shows; with its settings window open the menu bar lists them, an item
// chosen by its titles acts (the strip overview, a layout, the about panel)
// or is refused when there is none, and their key equivalents reach them while
// Korvix is in front (option command Z undoes, command W closes the key
// window, command comma opens the settings).

#include <gtest/gtest.h>

#include "app/core/identity/app_identity.h"
#include "tests/e2e/korvix_desktop_test.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using MainMenu = KorvixDesktopTest;

using json::Value;

std::string layoutMode(KorvixOnDesktop& korvix) {
    const auto settings = json::parse_value(korvix.settings_text());
    if (!settings) return {};
    const Value* configuration = settings->find("configuration");
    return configuration ? KorvixOnDesktop::text(*configuration, "layoutMode") : std::string();
}

TEST_F(MainMenu, KorvixsMenusShowWhileItIsInFrontAndTheirItemsAndKeysAct) {
    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    EXPECT_TRUE(korvix.main_menu().empty()) << "a menu-bar accessory has no menus of its own";
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << desktop.drive({"apps"}).out << korvix.log();

    ASSERT_TRUE(open_settings(korvix, "general", "General")) << korvix.log();
    std::vector<std::string> titles;
    ASSERT_TRUE(eventually([&] {
        titles.clear();
        for (const Value& menu : korvix.main_menu()) titles.push_back(KorvixOnDesktop::text(menu, "title"));
        return !titles.empty();
    })) << korvix.log();
    EXPECT_EQ(titles, (std::vector<std::string>{"Korvix", "File", "Edit", "View", "Navigate", "Window", "Help"}));
    EXPECT_EQ(KorvixOnDesktop::text(korvix.menu_item("Korvix", "Settings…"), "keyEquivalent"), "cmd+comma");
    EXPECT_EQ(KorvixOnDesktop::text(korvix.menu_item("Edit", "Undo layout change"), "keyEquivalent"), "alt+cmd+z");

    // The strip overview, once the engine runs.
    ASSERT_TRUE(eventually([&] { return korvix.menu_item_enabled("View", "Strip Overview"); }))
        << korvix.log();
    const auto overview = desktop.drive({"click-menu", "View", "Strip Overview"});
    ASSERT_EQ(overview.status, 0) << overview.err;
    ASSERT_TRUE(korvix.wait_for_window("overlay.overview", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); }))
        << korvix.log();
    ASSERT_EQ(korvix.key("escape").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("overlay.overview")) << korvix.log();

    // Refused, with the reason (a disabled item: bundle_and_updates_test).
    const auto missing = desktop.drive({"click-menu", "View", "Tiles"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no item \"Tiles\" in the menu \"View\""), std::string::npos) << missing.err;

    // A layout chosen, then undone by its key.
    ASSERT_EQ(desktop.drive({"click-menu", "View", "Grid"}).status, 0);
    ASSERT_TRUE(eventually([&] { return layoutMode(korvix) == "grid"; })) << korvix.log();
    ASSERT_TRUE(eventually([&] { return korvix.menu_item_enabled("Edit", "Undo layout change"); }))
        << korvix.log();
    ASSERT_EQ(korvix.key("alt+cmd+z").status, 0);
    EXPECT_TRUE(eventually([&] { return layoutMode(korvix) == "strip"; })) << korvix.log();

    // The application menu's first item shows the about panel, with the
    // version its bundle names; command W closes it.
    ASSERT_EQ(desktop.drive({"click-menu", "Korvix", "About Korvix"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("about", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); }))
        << korvix.log();
    const std::string version = "Version " + korvix_app::identity::AppIdentity::shortVersion(
                                                 korvix_app::identity::MainBundle::describe(KORVIX_APP_PROGRAM).bundle);
    EXPECT_TRUE(korvix.wait_for_element("about.version", [&](const Value& e) {
        return KorvixOnDesktop::text(e, "label").starts_with(version + " (");
    }));
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    EXPECT_TRUE(korvix.wait_until_gone("about")) << korvix.log();

    // With the feedback window still open, command W closes the settings
    // window (the key one) and Korvix stays in front with its menus; command
    // comma opens the settings again.
    ASSERT_EQ(desktop.drive({"click-menu", "Help", "Send Feedback…"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("feedback")) << korvix.log();
    ASSERT_EQ(korvix.run_again({"korvix://settings"}).status, 0);
    ASSERT_TRUE(korvix.wait_for_window("settings", [](const Value& w) { return KorvixOnDesktop::flag(w, "key"); }))
        << korvix.log();
    ASSERT_EQ(korvix.key("cmd+w").status, 0);
    ASSERT_TRUE(korvix.wait_until_gone("settings")) << korvix.log();
    EXPECT_TRUE(korvix.window("feedback"));
    EXPECT_FALSE(korvix.main_menu().empty());
    ASSERT_EQ(korvix.key("cmd+comma").status, 0);
    EXPECT_TRUE(korvix.wait_for_window("settings")) << korvix.log();
}

}  // namespace
}  // namespace korvix::e2e
