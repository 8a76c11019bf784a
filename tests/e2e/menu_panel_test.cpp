// The menu-bar panel with the real programs: a click on the status item
// shows it under the item; its switch pauses and resumes the engine; keys and
// typing drive its rows, and a command found by its words acts on the engine;
// a layout card changes the display's layout; without the Accessibility
// permission it shows the way to grant it, and management starts by itself
// once it arrives; the tip, once closed, stays closed after a restart.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/json/writer.h"
#include "tests/e2e/korvix_engine_state.h"
#include "tests/e2e/korvix_desktop_test.h"
#include "tests/e2e/korvix_on_desktop.h"

namespace korvix::e2e {
namespace {

using MenuPanel = KorvixDesktopTest;

using json::Value;

bool paused(const Value& state) { return KorvixOnDesktop::flag(state, "paused"); }
bool runningUnpaused(const Value& state) {
    return KorvixOnDesktop::flag(state, "running") && !KorvixOnDesktop::flag(state, "paused");
}

// The layout mode the engine reports for the active display.
std::string activeLayout(const Value& state) {
    const Value* displays = state.find("displays");
    if (!displays || !displays->is_array()) return {};
    for (const Value& display : displays->as_array())
        if (KorvixOnDesktop::flag(display, "active")) return KorvixOnDesktop::text(display, "layoutMode");
    return {};
}

bool panelShown(KorvixOnDesktop& korvix) { return korvix.window("popover").has_value(); }

// Waits for the panel to show as `also` says; false as soon as the panel is gone.
bool panelShows(KorvixOnDesktop& korvix, const std::function<bool(const Value&)>& also) {
    bool found = false;
    eventually([&] {
        const auto shown = korvix.window("popover");
        found = shown && also(*shown);
        return found || !shown;
    }, kBoundToCome, 20ms);
    return found;
}

// Waits for the element in the panel; false as soon as the panel is gone.
bool inPanel(KorvixOnDesktop& korvix, const std::string& id,
             const std::function<bool(const Value&)>& also = {}) {
    bool found = false;
    eventually([&] {
        const auto element = korvix.element(id);
        found = element && (!also || also(*element));
        return found || !panelShown(korvix);
    }, kBoundToCome, 20ms);
    return found;
}

// Waits for the panel to be the key window, where the keys go; false as soon as the panel is gone.
bool panelTakesKeys(KorvixOnDesktop& korvix) {
    return panelShows(korvix, [](const Value& shown) { return KorvixOnDesktop::flag(shown, "key"); });
}

// Runs `step` on the open panel. The engine may bring another application
// forward at any moment (as it starts or resumes, focusing its window), and
// the panel closes as it does for any other application in front: then it is
// opened afresh and the step runs again. A step says whether it got through.
bool onPanel(KorvixOnDesktop& korvix, const std::function<bool()>& step) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!korvix.open_panel()) return false;
        if (step()) return true;
    }
    return false;
}

TEST_F(MenuPanel, OpensUnderTheItemTakesKeysTypingLayoutsAndPausesAndResumes) {
    KorvixOnDesktop& korvix = start_korvix();
    ASSERT_TRUE(korvix_engine_says(desktop, runningUnpaused)) << korvix.log();

    // Under the item: the frame's top meets the menu bar of the main display.
    ASSERT_TRUE(korvix.open_panel()) << korvix.log();
    std::optional<double> menuBarBottom;
    const Value displays = desktop.view("displays");
    for (const Value& display : displays.as_array()) {
        const Value& bounds = *display.find("frame");
        if (KorvixOnDesktop::number(bounds, "x") == 0 && KorvixOnDesktop::number(bounds, "y") == 0)
            menuBarBottom = KorvixOnDesktop::number(display, "menuBarHeight");
    }
    ASSERT_TRUE(menuBarBottom);
    EXPECT_TRUE(onPanel(korvix, [&] {
        return panelShows(korvix, [&](const Value& shown) {
            const Value& frame = *shown.find("frame");
            return KorvixOnDesktop::number(frame, "y") == *menuBarBottom &&
                   KorvixOnDesktop::number(frame, "w") == 300 && KorvixOnDesktop::flag(shown, "key");
        });
    })) << "its top on the menu bar, 300 points wide, taking the keys: " << json::to_compact(korvix.app_state());

    // Down highlights the first row, Return opens it: the profiles list shows.
    EXPECT_TRUE(onPanel(korvix, [&] {
        return inPanel(korvix, "popover.profiles") && panelTakesKeys(korvix) && korvix.key("down").status == 0 &&
               korvix.key("return").status == 0 && inPanel(korvix, "popover.manage-profiles");
    })) << korvix.log();

    // Typing searches the commands.
    EXPECT_TRUE(onPanel(korvix, [&] {
        if (!inPanel(korvix, "popover.commands") || korvix.click_element("popover.commands").status != 0) return false;
        if (!inPanel(korvix, "popover.search") || !panelTakesKeys(korvix) || korvix.type("unstack").status != 0)
            return false;
        return inPanel(korvix, "popover.command-unstack") &&
               eventually([&] { return !korvix.element("popover.command-focus-left"); });
    })) << korvix.log();

    // A layout card changes the layout of the display in use.
    EXPECT_TRUE(onPanel(korvix, [&] {
        std::string grid;
        if (!inPanel(korvix, "popover.switch")) return false;
        const auto shown = korvix.window("popover");
        if (!shown) return false;
        for (const Value& e : shown->find("elements")->as_array()) {
            const std::string id = KorvixOnDesktop::text(e, "identifier");
            if (id.starts_with("layout.mode.") && id.ends_with(".grid")) grid = id;
        }
        return !grid.empty() && korvix.click_element(grid).status == 0;
    })) << korvix.log();
    EXPECT_TRUE(korvix_engine_says(desktop, [](const Value& state) { return activeLayout(state) == "grid"; }))
        << korvix.log();

    // Escape closes it.
    EXPECT_TRUE(onPanel(korvix, [&] { return panelTakesKeys(korvix) && korvix.key("escape").status == 0; }));
    EXPECT_TRUE(korvix.wait_until_gone("popover")) << korvix.log();

    // The switch pauses (and the change notice says so), then resumes.
    const auto flipSwitch = [&] {
        return inPanel(korvix, "popover.switch", [](const Value& e) { return KorvixOnDesktop::flag(e, "enabled"); }) &&
               korvix.click_element("popover.switch").status == 0;
    };
    // The notice goes by itself, maybe before a busy machine lets the test look.
    const std::uint64_t beforePause = korvix.mark();
    EXPECT_TRUE(onPanel(korvix, flipSwitch)) << korvix.log();
    EXPECT_TRUE(korvix_engine_says(desktop, paused)) << korvix.log();
    EXPECT_TRUE(korvix.wait_for_shown("overlay.change", beforePause, [](const Value& notice) {
        const Value* elements = notice.find("elements");
        for (const Value& e : elements ? elements->as_array() : json::Array{})
            if (KorvixOnDesktop::text(e, "label").starts_with("Paused")) return true;
        return false;
    })) << "the Paused notice";
    EXPECT_TRUE(onPanel(korvix, [&] {
        // A switch still off: the pause has ended and the store is free again.
        return inPanel(korvix, "popover.switch", [](const Value& e) {
            return KorvixOnDesktop::flag(e, "enabled") && !KorvixOnDesktop::flag(e, "checked");
        }) && korvix.click_element("popover.switch").status == 0;
    })) << korvix.log();
    EXPECT_TRUE(korvix_engine_says(desktop, runningUnpaused)) << korvix.log();
}

// A command found by its words in "All Commands" runs on the engine.
TEST_F(MenuPanel, ACommandFoundInAllCommandsActsOnTheEngine) {
    KorvixOnDesktop& korvix = start_korvix();
    ASSERT_TRUE(korvix.wait_until_engine_focus_in_front()) << korvix.log();
    std::vector<double> fronts;
    ASSERT_TRUE(eventually([&] {
        const auto state = korvix_engine_state(desktop, "focus", R"({"direction": "first"})");
        if (!state) return false;
        fronts = column_fronts(*state);
        return fronts.size() >= 2 && focused_window(*state) == fronts[0];
    })) << korvix.log();

    EXPECT_TRUE(onPanel(korvix, [&] {
        if (!inPanel(korvix, "popover.commands") || korvix.click_element("popover.commands").status != 0) return false;
        if (!inPanel(korvix, "popover.search") || !panelTakesKeys(korvix) || korvix.type("focus right").status != 0)
            return false;
        return inPanel(korvix, "popover.command-focus-right") &&
               korvix.click_element("popover.command-focus-right").status == 0;
    })) << korvix.log();
    EXPECT_TRUE(korvix_engine_says(desktop, [&](const Value& state) { return focused_window(state) == fronts[1]; }))
        << "the second column has the focus: " << korvix.log();
}

TEST_F(MenuPanel, WithoutTheAccessibilityPermissionItShowsTheWayAndManagementStartsOnceItArrives) {
    ASSERT_EQ(desktop.drive({"set-trust", "off"}).status, 0);
    KorvixOnDesktop& korvix = start_korvix();

    EXPECT_TRUE(onPanel(korvix, [&] {
        return inPanel(korvix, "popover.blocked") && !korvix.element("popover.switch") &&
               inPanel(korvix, "popover.blocked.action") &&
               korvix.click_element("popover.blocked.action").status == 0;
    })) << korvix.log();

    ASSERT_EQ(desktop.drive({"set-trust", "on"}).status, 0);
    EXPECT_TRUE(korvix_engine_says(desktop, runningUnpaused)) << korvix.log();
}

TEST_F(MenuPanel, TheTipOnceClosedStaysClosedAfterARestart) {
    {
        KorvixOnDesktop& korvix = start_korvix();
        ASSERT_TRUE(korvix_engine_says(desktop, runningUnpaused)) << korvix.log();
        bool dismissed = false;
        EXPECT_TRUE(onPanel(korvix, [&] {
            if (!inPanel(korvix, "popover.switch")) return false;
            // Already closed by an earlier attempt whose panel went.
            if (dismissed && !korvix.element("popover.tip")) return true;
            if (!inPanel(korvix, "popover.tip") || korvix.click_element("popover.tip.dismiss").status != 0)
                return false;
            dismissed = true;
            return eventually([&] { return !korvix.element("popover.tip"); });
        })) << korvix.log();
    }
    KorvixOnDesktop& again = start_korvix();
    ASSERT_TRUE(korvix_engine_says(desktop, runningUnpaused)) << again.log();
    EXPECT_TRUE(onPanel(again, [&] {
        // The panel lists its parts in one go: with the switch there, a tip would be too.
        return inPanel(again, "popover.switch") && !again.element("popover.tip");
    })) << again.log();
}

}  // namespace
}  // namespace korvix::e2e
