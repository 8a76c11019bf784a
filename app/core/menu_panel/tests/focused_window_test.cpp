// The focused-window section: which tiles can be pressed, and that a press
// acts on the window it was pressed for.

#include "app/core/menu_panel/focused_window.h"
#include "app/core/menu_panel/tests/panel_fixture.h"

namespace korvix_app::menu_panel::testing {
namespace {

using engine_link::WidthPreset;
using engine_link::WindowTarget;
using engine_link::testing::running;
using engine_link::testing::window;
using FocusedWindowSection = PanelFixture;
using Strings = std::vector<std::string>;

WindowTarget target(std::int64_t id, bool floating = false, std::optional<double> ratio = 0.5) {
    return WindowTarget{id, "Mail", "com.mail", floating, ratio};
}

// Keeps the tile order, so a comparison checks which tile is disabled and not just how many.
std::vector<bool> disabled(const std::vector<WindowTile>& tiles) {
    std::vector<bool> out;
    for (const auto& tile : tiles) out.push_back(tile.disabled);
    return out;
}

TEST(FocusedWindowTiles, FloatingBusyAndStripTargets) {
    auto tiles = FocusedWindow::tiles(target(1), false);
    Strings ids;
    for (const auto& tile : tiles) ids.push_back(tile.id);
    EXPECT_EQ(ids, (Strings{"float", "full-width", "stack", "unstack", "tabs", "fullscreen", "minimize", "center"}));
    EXPECT_EQ(disabled(tiles), std::vector<bool>(8, false));
    EXPECT_FALSE(tiles[0].selected);
    EXPECT_EQ(tiles[0].help, "Let it float above the strip");
    EXPECT_EQ(tiles[6].tooltip(), "Minimize \u2014 Minimize");

    tiles = FocusedWindow::tiles(target(1, true), false);
    EXPECT_TRUE(tiles[0].selected);
    EXPECT_EQ(tiles[0].help, "Put back in the strip");
    // Read against the ids above: float, fullscreen and minimize (0, 5 and 6) stay enabled for a
    // floating window, while the tiles that need a place in the strip, and center, are disabled.
    EXPECT_EQ(disabled(tiles), (std::vector<bool>{false, true, true, true, true, false, false, true}));
    EXPECT_FALSE(FocusedWindow::showsWidth(target(1, true)));

    // Busy outweighs the target: the same window that had eight enabled tiles now has none.
    EXPECT_EQ(disabled(FocusedWindow::tiles(target(1), true)), std::vector<bool>(8, true));
}

TEST(FocusedWindowTiles, WidthFollowsTheColumnRatio) {
    struct Case {
        std::optional<double> ratio;
        std::optional<WidthPreset> shown;
    };
    // A ratio need not match a preset exactly: 0.52 is 0.02 from half and 0.64 is 0.027 from
    // 0.667, so both select. 0.8 is 0.133 from two thirds and 0.2 from full, so nothing is
    // selected.
    for (const Case& c : std::vector<Case>{{0.52, WidthPreset::half},
                                           {0.64, WidthPreset::twoThirds},
                                           {0.98, WidthPreset::full},
                                           {0.8, std::nullopt},
                                           {std::nullopt, std::nullopt}})
        EXPECT_EQ(FocusedWindow::widthSelection(target(1, false, c.ratio)), c.shown) << c.ratio.value_or(-1);
    EXPECT_EQ(FocusedWindow::widthLabel(true), "Height");
    EXPECT_EQ(FocusedWindow::widthLabel(false), "Width");
}

TEST_F(FocusedWindowSection, APressActsOnTheWindowItWasPressedFor) {
    launchRunning(running({window(1, "Mail", "com.mail", true), window(2, "Notes", "com.notes")}));
    // A copy of the target, still naming window 1 after the store's own target moves to window 2.
    const auto shown = *store->live().windowTarget();
    const auto tiles = FocusedWindow::tiles(shown, false);
    const auto dismiss = [this] { events.push_back("dismiss"); };

    // Busy: the press waits; meanwhile another window becomes the target.
    const auto later = running({window(1, "Mail", "com.mail"), window(2, "Notes", "com.notes", true)});
    // The start answer takes 500 ms, so the repair below is still under way when the two presses
    // are made.
    engine->script["start"] = {Scripted::answers(later, 500ms)};
    engine->change(later);
    store->performRepairAction();
    scheduler.runUntilIdle();
    FocusedWindow::press(*store, shown, tiles[2], dismiss);  // stack
    FocusedWindow::chooseWidth(*store, shown, WidthPreset::twoThirds);
    advance(1s);
    // Without this check the test could pass with window 1 still the target, and the ids below
    // would prove nothing.
    ASSERT_EQ(store->live().windowTarget()->id, 2);
    ASSERT_EQ(engine->count("stack"), 1u);
    ASSERT_EQ(engine->count("resize"), 1u);
    for (const auto& call : engine->calls) {
        // The call list also holds calls that did not come from the two presses.
        if (call.action != "stack" && call.action != "resize") continue;
        EXPECT_EQ(call.args.find("id")->as_double(), 1) << call.action;
        if (call.action == "resize") {
            EXPECT_EQ(call.args.find("ratio")->as_double(), 0.667);
        }
    }
    EXPECT_TRUE(events.empty()) << "stack leaves the panel open";

    // Full screen closes the panel first.
    FocusedWindow::press(*store, shown, tiles[5], dismiss);
    // Checked before the clock advances: the dismissal happens within the press, ahead of the
    // engine call counted below.
    EXPECT_EQ(events, Strings{"dismiss"});
    advance(1s);
    EXPECT_EQ(engine->count("toggle-native-fullscreen"), 1u);

    // A disabled tile does nothing; a window that closed meanwhile gets nothing.
    FocusedWindow::press(*store, shown, FocusedWindow::tiles(shown, true)[0], dismiss);
    store->apply(running({window(2, "Notes", "com.notes", true)}));
    FocusedWindow::press(*store, shown, tiles[0], dismiss);
    advance(1s);
    // One count covers both presses, the disabled tile and the closed window.
    EXPECT_EQ(engine->count("toggle-floating"), 0u);
}

}  // namespace
}  // namespace korvix_app::menu_panel::testing
