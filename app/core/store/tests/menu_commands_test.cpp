// Menu commands against the store, workspaces in the store, and the strip the
// engine model keeps.

#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/hotkey_plan.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using catalog::CommandCatalog;
using engine_link::testing::column;
using engine_link::testing::display;
using engine_link::testing::running;
using engine_link::testing::window;
using engine_link::testing::withRevision;

using MenuCommands = StoreFixture;
using Workspaces = StoreFixture;

// The lookup result is dereferenced unchecked, so the ID must be one the catalog knows.
const catalog::AppCommand& command(std::string_view id) { return *CommandCatalog::command(id); }

TEST_F(MenuCommands, BusyDisablesEverythingAndUndoNeedsOnlySomethingToUndo) {
    makeStore();
    EXPECT_FALSE(store->isEnabled(command("undo")));
    EXPECT_FALSE(store->isEnabled(command("focus-left"))) << "needs the engine";
    // A layout command changes a setting, which is possible without an engine; moving the focus is
    // not.
    EXPECT_TRUE(store->isEnabled(command("layout-grid")));
    store->updateConfiguration(withGap(store->settings().configuration, 20));
    EXPECT_TRUE(store->isEnabled(command("undo"))) << "a settings change can be undone with the engine stopped";
    EXPECT_EQ(store->commandContext().canUndo, true);

    // The start is answered only after 1 s, so 100 ms later the enabling is still under way. Even
    // undo and layout-grid, both available a moment ago, must then be off.
    engine->script["start"] = {Scripted::answers(running({}), 1s)};
    auto enabling = runtime::spawn(scheduler, store->enable(false));
    advance(100ms);
    for (const auto& id : {"undo", "layout-grid", "pause", "focus-left"}) EXPECT_FALSE(store->isEnabled(command(id))) << id;
    // This passes the 1 s mark, at 1.1 s in all, so the start has been answered before the test
    // ends.
    advance(1s);
}

TEST_F(MenuCommands, NextAndPreviousWindowFollowTheStripWithoutWrapping) {
    auto stacked = column("s", {3, 4}, 600);
    stacked.selectedWindowId = 99;  // not one of its windows: its focused one, else its first
    // No window is focused here, which leaves the store without an anchor to count from.
    launchRunning(withRevision(running({window(1), window(3), window(4)}, std::vector{column("a", {1}, 0), stacked}), 1));
    EXPECT_FALSE(store->navigationAnchor());
    store->perform(command("next-window"));
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->calls.back().action, "focus-window");
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 1) << "no anchor: the first column";
    store->perform(command("previous-window"));
    scheduler.runUntilIdle();
    // The last column holds 3 and 4. Its selected window 99 is not among them and none is focused,
    // so the first one, 3, stands for the column.
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 3) << "no anchor: the last column's front";

    auto state = withRevision(running({window(1), window(3), window(4, "A", "a", true)},
                                      std::vector{column("a", {1}, 0), stacked}),
                              2);
    store->apply(state);
    EXPECT_EQ(store->navigationAnchor(), 4);
    // Window 4 sits in the last column. Wrapping round would send another focus-window for window
    // 1 and raise this count.
    const auto calls = engine->calls.size();
    store->perform(command("next-window"));
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->calls.size(), calls) << "the last column has no next";
}

// A command's id names a shortcut; the engine is asked for its verb, and a
// targeted command names the window the store targets.
TEST_F(MenuCommands, EngineCommandsSendTheirVerbAndTargetedOnesTheWindow) {
    // Window 2 has the focus and so becomes the target; only center below carries its ID.
    launchRunning(running({window(1), window(2, "B", "b", true)}));
    ASSERT_EQ(store->live().windowTarget()->id, 2);
    struct Case {
        const char* id;
        const char* action;
        // The whole object is compared, so an argument too many fails the case just as a missing
        // one does.
        korvix::json::Object args;
    };
    const Case cases[] = {
        {"focus-right", "focus", korvix::json::Object::from_members({{"direction", "right"}})},
        {"move-to-workspace-2", "move-to-workspace", korvix::json::Object::from_members({{"number", 2}})},
        {"resize-shrink", "resize", korvix::json::Object::from_members({{"direction", "shrink"}})},
        {"center", "center", korvix::json::Object::from_members({{"id", 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const auto before = engine->calls.size();
        store->perform(command(c.id));
        scheduler.runUntilIdle();
        std::vector<FakeEngine::Call> sent;
        // The monitor's long polls land in the same list of calls, at moments this test does not
        // choose. They are left out so that only what the command sent is counted.
        for (auto call = engine->calls.begin() + std::ptrdiff_t(before); call != engine->calls.end(); ++call)
            if (call->action != "wait-status") sent.push_back(*call);
        // An assertion here ends the whole test and not just the case, because the lines below
        // read the first element.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].action, c.action);
        EXPECT_EQ(sent[0].args, c.args);
    }
}

TEST_F(MenuCommands, MinimapAndAxisToggles) {
    makeStore();
    EXPECT_TRUE(store->isChecked(command("toggle-minimap")));
    store->perform(command("toggle-minimap"));
    EXPECT_EQ(store->settings().minimapMode, settings::MinimapMode::off);
    EXPECT_FALSE(store->isChecked(command("toggle-minimap")));
    // Coming back from off always gives the navigating mode. From always, as from navigating, the
    // toggle goes to off.
    store->perform(command("toggle-minimap"));
    EXPECT_EQ(store->settings().minimapMode, settings::MinimapMode::navigating);
    store->updateSettings([](settings::PersistedSettings& s) { s.minimapMode = settings::MinimapMode::always; });
    store->perform(command("toggle-minimap"));
    EXPECT_EQ(store->settings().minimapMode, settings::MinimapMode::off);

    store->perform(command("toggle-axis"));
    EXPECT_EQ(store->settings().configuration.axis, settings::LayoutAxis::vertical);
    EXPECT_TRUE(store->isChecked(command("toggle-axis")));
    // The settings hold the new axis at once, while the same change still waits as a pending
    // configuration for its commit.
    EXPECT_EQ(store->pendingConfiguration()->axis, settings::LayoutAxis::vertical);
}

TEST_F(MenuCommands, TheLayoutInUseIsTheEntryInForceAndOnlyThatEntryChanges) {
    settings::PersistedSettings document = onboarded();
    // Layouts are found from the narrowest entry outwards: "7:5" is display 7 in Space 5, "7" is
    // the display in its other Spaces, and the global mode serves where neither exists. The slot
    // counts 2 and 3 differ so that a mix-up of the entries shows.
    document.configuration.displayLayouts = {{"7", {settings::LayoutMode::columns, 3}}};
    document.configuration.workspaceLayouts = {{"7:5", {settings::LayoutMode::grid, 2}}};
    writeSettings(document);
    makeStore();
    EXPECT_EQ(store->layoutInUse(), settings::LayoutMode::strip) << "no engine: the global mode";

    auto state = running({});
    state.displays = {display(6, std::nullopt, std::nullopt), display(7, true, 5)};
    run(store->launch());
    // The high revision keeps this document from being dropped as older than what the launch
    // brought in.
    store->apply(withRevision(state, 100));
    EXPECT_EQ(store->layoutInUse(), settings::LayoutMode::grid);
    EXPECT_TRUE(store->isChecked(command("layout-grid")));
    // Display 7 is active in Space 5, so "7:5" is the entry in force. Only its mode changes: its 2
    // slots stay, and so does the display's own entry.
    store->setLayoutForDisplayInUse(settings::LayoutMode::strip);
    EXPECT_EQ(store->settings().configuration.workspaceLayouts.at("7:5"),
              (settings::LayoutPolicy{settings::LayoutMode::strip, 2}));
    EXPECT_EQ(store->settings().configuration.displayLayouts.at("7").mode, settings::LayoutMode::columns);

    state.displays[1].spaceId = 6;  // a Space with no entry of its own: the display's entry
    store->apply(withRevision(state, 101));
    // There is no "7:6", so the change lands in "7", which keeps its 3 slots.
    store->setLayoutForDisplayInUse(settings::LayoutMode::grid);
    EXPECT_EQ(store->settings().configuration.displayLayouts.at("7"),
              (settings::LayoutPolicy{settings::LayoutMode::grid, 3}));

    state.displays = {display(6, std::nullopt, std::nullopt)};  // no display active: the first; no entry: global
    store->apply(withRevision(state, 102));
    store->setLayoutForDisplayInUse(settings::LayoutMode::columns);
    EXPECT_EQ(store->settings().configuration.layoutMode, settings::LayoutMode::columns);
    EXPECT_EQ(store->settings().configuration.displayLayouts.size(), 1u) << "no entry is created";
}

TEST_F(MenuCommands, AHotKeyTheSystemRefusedShowsNoChord) {
    makeStore();
    // The system is given chords in one normal form, with alt before ctrl, so a refusal must be
    // written that way. The chord shown for the overview keeps the order used in the settings.
    hotkeys->refusedChords = {"alt+ctrl+z"};
    store->syncHotkeys();
    const auto shown = store->appHotkeys();
    EXPECT_FALSE(shown.undo);
    EXPECT_EQ(shown.overview, "ctrl+alt+space");
}

TEST_F(MenuCommands, PausingAndResumingFromTheMenuAnnounceTheChange) {
    launchRunning();
    store->perform(command("pause"));
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->live().running());
    // The same command pauses and resumes, depending on the state it finds. One announcement of
    // each kind also rules out a second one for the state document that follows the command.
    store->perform(command("pause"));
    scheduler.runUntilIdle();
    EXPECT_TRUE(store->live().running());
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Paused>(), 1u);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Resumed>(), 1u);
}

TEST_F(Workspaces, ASwitchIsAnnouncedWithItsNameOnlyWhileAnotherApplicationIsActive) {
    settings::PersistedSettings document = onboarded();
    document.workspaceNames = {{"3", "Mail"}};
    writeSettings(document);
    makeStore();
    // Only the workspace and the revision differ between these documents, so any announcement must
    // come from the change of workspace. The revisions have to rise, or a later document would be
    // dropped.
    auto on = [](std::int64_t workspace, std::int64_t revision) {
        auto s = withRevision(running({window(1, "A", "a", true)}), revision);
        EngineState::Display d;
        d.id = 1;
        d.name = "Main";
        d.axis = "horizontal";
        d.enabled = true;
        d.active = true;
        d.spaceId = 1;
        d.workspace = workspace;
        d.workspaces = std::vector<std::int64_t>{1, workspace};
        s.displays = {d};
        return s;
    };
    // The launch takes up workspace 1, which gives the first switch something to differ from.
    engine->held = on(1, 1);
    run(store->launch());
    applicationActive = true;
    // The switch from 1 to 2 is real but happens while this application is active, so it is taken
    // over silently.
    store->apply(on(2, 100));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Workspace>(), 0u);
    applicationActive = false;
    store->apply(on(3, 101));
    // The next line reads the last notice shown and would be invalid on an empty list, hence an
    // assertion that stops the test.
    ASSERT_EQ(shown<notices::ChangeHUDEvent::Workspace>(), 1u);
    const auto& workspace = std::get<notices::ChangeHUDEvent::Workspace>(notices->shown.back().kind);
    EXPECT_EQ(workspace.number, 3);
    EXPECT_EQ(workspace.name, "Mail");
    // A newer document with the same workspace is no switch and must not be announced again.
    store->apply(on(3, 102));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Workspace>(), 1u);
    EXPECT_EQ(store->workspaceSummary()->current, 3);
}

TEST_F(MenuCommands, TheStripMiniatureIsKeptPerStateAndGap) {
    launchRunning(withRevision(running({window(1, "A", "a", true), window(2)}), 1));
    const auto& model = store->live();
    // Each kept strip is compared with one made afresh. Asking for gap 8 and then 12 shows that a
    // strip kept for one gap is not handed out for another.
    EXPECT_EQ(model.strip(8), strip::StripModel::make(&*model.state(), 8));
    EXPECT_EQ(model.strip(12), strip::StripModel::make(&*model.state(), 12));
    EXPECT_EQ(model.strip(12)->columns.size(), 2u);
    // The gap stays at 12 while the state changes, so a strip still showing two columns would be
    // one kept from the state before.
    store->apply(withRevision(running({window(1, "A", "a", true)}), 100));
    EXPECT_EQ(model.strip(12)->columns.size(), 1u);
    auto paused = withRevision(running({window(1)}), 101);
    paused.paused = true;
    // A paused engine has no strip, even though its state still lists a window.
    store->apply(paused);
    EXPECT_FALSE(model.strip(12));
}

}  // namespace
}  // namespace korvix_app::store::testing
