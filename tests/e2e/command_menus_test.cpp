// The catalog's commands in Korvix's Navigate and Window menus, chosen with
// `korvix-sim click-menu` while the settings window is open: Focus Right moves
// the engine's focus to the next column, Move window to workspace 2 sends the
// focused window there, and every item of the two menus is taken by the
// engine, none refused as an unknown action.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/e2e/korvix_engine_state.h"
#include "tests/e2e/korvix_desktop_test.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using CommandMenus = KorvixDesktopTest;

using json::Value;

// Brings Korvix in front with its settings window, so the menu bar shows its
// menus, and gives them: choosing a command focuses another application's
// window, whose application then comes in front. Empty when they never show.
json::Array commandMenusInFront(KorvixOnDesktop& korvix, std::set<std::string>& banners) {
    json::Array menus;
    for (int attempt = 0; attempt < 10 && menus.empty(); ++attempt) {
        korvix.run_again({"korvix://settings?pane=general"});
        eventually([&] {
            const Value state = korvix.app_state();
            for (const Value& window : state.find("windows")->as_array())
                for (const Value& element : window.find("elements")->as_array())
                    if (KorvixOnDesktop::text(element, "identifier") == "banner.message")
                        banners.insert(KorvixOnDesktop::text(element, "label"));
            const Value* shown = state.find("mainMenu");
            if (shown && shown->is_array()) menus = shown->as_array();
            return !menus.empty();
        }, kTryAgainAfter, 50ms);
    }
    return menus;
}

// Every item of the menu, as the titles that lead to it (a family's items
// through its submenu), with whether it is enabled.
void collectCommandMenuItems(const json::Array& items, std::vector<std::string> path,
                  std::vector<std::pair<std::vector<std::string>, bool>>& into) {
    for (const Value& item : items) {
        if (KorvixOnDesktop::flag(item, "separator")) continue;
        std::vector<std::string> at = path;
        at.push_back(KorvixOnDesktop::text(item, "title"));
        const Value* submenu = item.find("items");
        if (submenu && submenu->is_array() && !submenu->as_array().empty())
            collectCommandMenuItems(submenu->as_array(), at, into);
        else
            into.emplace_back(at, KorvixOnDesktop::flag(item, "enabled"));
    }
}

Finished chooseCommandMenuItem(DesktopDaemon& desktop, const std::vector<std::string>& path) {
    std::vector<std::string> args{"click-menu"};
    args.insert(args.end(), path.begin(), path.end());
    return desktop.drive(args);
}

// Chooses the item with Korvix's menus in front. The command chosen before
// may focus another application's window only after the menus came in front
// again (the engine acts on it in its own time), and that application then
// has the menu bar when the click comes: the menus are brought in front again.
Finished chooseWithMenusInFront(KorvixOnDesktop& korvix, DesktopDaemon& desktop, const std::vector<std::string>& path,
                                std::set<std::string>& banners) {
    Finished clicked;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (commandMenusInFront(korvix, banners).empty()) {
            clicked.err = "Korvix's menus never came in front";
            break;
        }
        clicked = chooseCommandMenuItem(desktop, path);
        if (clicked.status == 0 || clicked.err.find("shows no menus of an application of its own") == std::string::npos)
            break;
    }
    return clicked;
}

TEST_F(CommandMenus, NavigateAndWindowItemsActOnTheEngine) {
    KorvixOnDesktop& korvix = start_korvix(notes_seen());
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    std::set<std::string> banners;

    const auto first = chooseWithMenusInFront(korvix, desktop, {"Navigate", "Focus First"}, banners);
    ASSERT_EQ(first.status, 0) << first.err << korvix.log();
    std::vector<double> fronts;
    ASSERT_TRUE(korvix_engine_says(desktop, [&](const Value& state) {
        fronts = column_fronts(state);
        return fronts.size() >= 2 && focused_window(state) == fronts[0];
    })) << korvix.log();
    const auto right = chooseWithMenusInFront(korvix, desktop, {"Navigate", "Focus Right"}, banners);
    ASSERT_EQ(right.status, 0) << right.err << korvix.log();
    EXPECT_TRUE(korvix_engine_says(desktop, [&](const Value& state) { return focused_window(state) == fronts[1]; }))
        << "the second column has the focus: " << korvix.log();

    const auto moved = chooseWithMenusInFront(
        korvix, desktop, {"Navigate", "Move window to workspace 1–9", "Move window to workspace 2"}, banners);
    ASSERT_EQ(moved.status, 0) << moved.err << korvix.log();
    EXPECT_TRUE(korvix_engine_says(desktop, [&](const Value& state) {
        for (const Value& window : state.find("windows")->as_array())
            if (KorvixOnDesktop::number(window, "id") == fronts[1])
                return KorvixOnDesktop::number(window, "workspace") == 2;
        return false;
    })) << "the focused window is on workspace 2: " << korvix.log();

    // Every other item: each is chosen with the menus in front again. (Pause
    // and the strip overview are Korvix's own, not the engine's.)
    std::vector<std::pair<std::vector<std::string>, bool>> items;
    for (const Value& menu : commandMenusInFront(korvix, banners)) {
        const std::string title = KorvixOnDesktop::text(menu, "title");
        if (title == "Navigate" || title == "Window")
            collectCommandMenuItems(menu.find("items")->as_array(), {title}, items);
    }
    int chosen = 0;
    for (const auto& [path, enabled] : items) {
        if (path.back() == "Pause" || path.back() == "Strip Overview") continue;
        SCOPED_TRACE(path.back());
        EXPECT_TRUE(enabled);
        const auto clicked = chooseWithMenusInFront(korvix, desktop, path, banners);
        EXPECT_EQ(clicked.status, 0) << clicked.err << korvix.log();
        chosen += clicked.status == 0;
    }
    commandMenusInFront(korvix, banners);
    EXPECT_EQ(chosen, 54) << "the catalog's 52 engine commands, and the previous and next window";
    for (const std::string& banner : banners) EXPECT_EQ(banner.find("Unknown action"), std::string::npos) << banner;
}

}  // namespace
}  // namespace korvix::e2e
