/*
 * Pins what the minimap model offers, the menu it builds and the signal it raises. Each test makes
 * its own model, feeds it through the setters and reads the result back; commands are lambdas, so
 * a test can see which of them ran. What the model offers depends on two inputs together, the
 * clickable flag and the handed-over commands, while the signal records every field announced in
 * order.
 */
#include "app/core/workspace_overlays/minimap_model.h"

#include <gtest/gtest.h>

namespace korvix_app::workspace_overlays {
namespace {

using Command = MinimapModel::MenuItem::Command;

TEST(MinimapModel, WhatItOffersFollowsClicksAndCommands) {
    struct Case {
        bool clickable;
        bool controls;
        bool selects, menu, reorders, accessible;
    };
    const Case cases[] = {
        {false, false, false, false, false, false},
        {false, true, false, false, false, false},  // no button, no menu, no drag without clicks
        {true, false, true, false, false, true},    // clicks focus, nothing more
        {true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        MinimapModel model;
        model.setClickable(c.clickable);
        // The last member, the running query, stays empty here. The fourth is the move command,
        // and reorders() needs it as well as clicks.
        if (c.controls) model.setControls(store::MinimapControls{[] {}, [] {}, [] {}, [](std::int64_t, std::int64_t) {}, {}});
        EXPECT_EQ(model.selects(), c.selects) << c.clickable << c.controls;
        EXPECT_EQ(model.offersMenu(), c.menu) << c.clickable << c.controls;
        EXPECT_EQ(model.reorders(), c.reorders) << c.clickable << c.controls;
        EXPECT_EQ(model.accessible(), c.accessible) << c.clickable << c.controls;
    }
}

TEST(MinimapModel, TheMenuSaysWhatThePauseCommandWillDo) {
    MinimapModel model;
    bool running = true;
    std::vector<std::string> done;
    model.setControls(store::MinimapControls{[&] { done.push_back("pause"); }, [&] { done.push_back("open"); },
                                             [&] { done.push_back("quit"); }, {}, [&] { return running; }});
    auto titles = [&] {
        std::vector<std::string> t;
        for (const auto& item : model.menu()) t.push_back(item.title);
        return t;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"Pause", "Settings\u2026", "", "Quit Korvix"}));
    // The query is read anew for each menu, so flipping the captured flag is enough; no setter
    // runs in between.
    running = false;
    EXPECT_EQ(titles().front(), "Turn On");

    // Four items but three entries recorded: performing the divider's command runs nothing. The
    // first item still runs "pause" although its title now reads "Turn On".
    for (const auto& item : model.menu()) model.perform(item.command);
    EXPECT_EQ(done, (std::vector<std::string>{"pause", "open", "quit"}));
    EXPECT_FALSE(model.reorders()) << "no move command";
}

TEST(MinimapModel, AnnouncesChangedValuesAndEveryHandOverOfCommands) {
    MinimapModel model;
    std::vector<MinimapModel::Field> fields;
    auto connection = model.changed.connect([&](MinimapModel::Field f) { fields.push_back(f); });
    // A default strip equals the one a new model holds, so it is not announced.
    EXPECT_FALSE(model.setStrip(strip::StripModel{}));
    EXPECT_TRUE(model.setWorkspace(3));
    EXPECT_FALSE(model.setWorkspace(3));
    model.setControls(std::nullopt);
    model.setControls(std::nullopt);
    using F = MinimapModel::Field;
    EXPECT_EQ(fields, (std::vector<F>{F::workspace, F::controls, F::controls}));
}

}  // namespace
}  // namespace korvix_app::workspace_overlays
