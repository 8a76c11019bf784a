// The panel's rows: which groups show in which situation, what each row says,
// and what running it does.

#include "app/core/catalog/hotkey_plan.h"
#include "app/core/dock/dock_snapshot.h"
#include "app/core/keys/key_chord.h"
#include "app/core/menu_panel/tests/panel_fixture.h"
#include "base/json/writer.h"

namespace korvix_app::menu_panel::testing {
namespace {

using engine_link::testing::column;
using engine_link::testing::display;
using engine_link::testing::running;
using engine_link::testing::window;
using Ids = std::vector<std::vector<std::string>>;
using Strings = std::vector<std::string>;

using Groups = PanelFixture;
using Rows = PanelFixture;
using Navigation = PanelFixture;
using CommandSearch = PanelFixture;
using RowActions = PanelFixture;

void writeDockBackup(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    korvix::json::Object backup;
    backup.set("version", 1);
    backup.set("date", "2024-05-01T10:00:00Z");
    backup.set("snapshot", dock::DockSnapshot{}.encode());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a store is made on the folder.
    std::ofstream(folder / "dock-original.json") << korvix::json::to_compact(korvix::json::Value(std::move(backup)));
}

TEST_F(Groups, FollowReadinessAndTheEngine) {
    // Not trusted and nothing runs: the way out only.
    trusted = false;
    makeStore();
    auto panel = makePopover();
    // Settings stays visible beside a folded More row; unfolding More puts its other rows between
    // the two.
    EXPECT_EQ(ids(panel.groups()), (Ids{{"more", "settings"}}));
    panel.state().moreExpanded = true;
    updateService = true;
    updates = {true, false};
    panel = makePopover();
    panel.state().moreExpanded = true;
    EXPECT_EQ(ids(panel.groups()), (Ids{{"more", "updates", "feedback", "settings"}}))
        << "no minimap, tutorial, cheat-sheet or Dock rows while nothing can run";
    // The two update flags act separately: updateService lets the row appear, and the false second
    // value in updates disables it.
    EXPECT_TRUE(row(panel.groups(), "updates").disabled) << "configured, but no check possible now";

    // Ready but stopped: no pause, a disabled overview, no navigation.
    trusted = true;
    updateService = false;
    makeStore();
    // A new popover starts with its own state, so More has to be unfolded again before its rows
    // can be compared.
    panel = makePopover();
    panel.state().moreExpanded = true;
    // With updateService off again the updates row is gone, while the rows that were held back for
    // want of the permission appear.
    EXPECT_EQ(ids(panel.groups()),
              (Ids{{"profiles"}, {"undo", "overview"}, {"commands"}, {"more", "minimap", "tutorial", "cheat", "feedback",
                                                                      "settings"}}));
    EXPECT_TRUE(row(panel.groups(), "overview").disabled);

    // Running: pause and the strip's navigation join.
    launchRunning(running({window(1), window(2)}));
    panel = makePopover();
    // More is left folded in this new popover, so the last group shrinks to two rows although the
    // previous popover had it open. The window list is folded too and shows just its heading row.
    EXPECT_EQ(ids(panel.groups()), (Ids{{"profiles"},
                                        {"pause", "undo", "overview"},
                                        {"previous-window", "next-window", "windows"},
                                        {"commands"},
                                        {"more", "settings"}}));
    EXPECT_FALSE(row(panel.groups(), "overview").disabled);
}

TEST_F(Groups, RestoreDockOnlyWithABackupAndUpdatesOnlyWhenConfigured) {
    // Written before the store is made, so the store finds the backup from the start.
    writeDockBackup(folder);
    makeStore();
    ASSERT_TRUE(store->dockBackupDate());
    auto panel = makePopover();
    panel.state().moreExpanded = true;
    EXPECT_EQ(ids(panel.groups()).back(), (Strings{"more", "minimap", "tutorial", "cheat", "restore-dock", "feedback",
                                                  "settings"}));
    // Activating the row raises a flag in the panel's state and restores nothing by itself.
    EXPECT_TRUE(panel.activate("restore-dock"));
    EXPECT_TRUE(panel.state().confirmDockRestore) << "the body asks before anything is restored";
    EXPECT_TRUE(events.empty()) << "the row does not close the panel";

    updateService = true;
    updates = {true, true};
    panel = makePopover();
    panel.state().moreExpanded = true;
    // Both update flags are true here; with the second one false the row is shown but disabled.
    EXPECT_FALSE(row(panel.groups(), "updates").disabled);
    EXPECT_TRUE(panel.activate("updates"));
    EXPECT_EQ(updateChecks, 1);
    // A single dismissal in total: the restore-dock row activated earlier added none.
    EXPECT_EQ(events, Strings{"dismiss"});
}

TEST_F(Rows, ProfilesNameTheProfileInUseAndCheckEveryMatch) {
    makeStore();
    auto panel = makePopover();
    // The starters differ from the default configuration.
    EXPECT_EQ(row(panel.groups(), "profiles").detail, "Custom");
    EXPECT_EQ(row(panel.groups(), "profiles").expanded, false);

    // Both profiles copy the configuration now in the store, so both match it. They go behind the
    // four starters, at positions 4 and 5 of the stored list.
    auto first = settings::LayoutProfile::make(ids::Uuid::random(), "Desk", store->settings().configuration);
    auto second = settings::LayoutProfile::make(ids::Uuid::random(), "Desk copy", store->settings().configuration);
    store->updateSettings([&](settings::PersistedSettings& s) {
        s.profiles.push_back(first);
        s.profiles.push_back(second);
    });
    EXPECT_TRUE(panel.activate("profiles"));
    const auto groups = panel.groups();
    EXPECT_EQ(row(groups, "profiles").detail, "Desk") << "the first in stored order";
    // The unfolded list is the heading, the profiles in stored order, then the manage row: 1 + 6 +
    // 1 = 8 rows.
    EXPECT_EQ(ids(groups).front(), (Strings{"profiles", "profile-" + store->settings().profiles[0].id.text(),
                                            "profile-" + store->settings().profiles[1].id.text(),
                                            "profile-" + store->settings().profiles[2].id.text(),
                                            "profile-" + store->settings().profiles[3].id.text(),
                                            "profile-" + first.id.text(), "profile-" + second.id.text(),
                                            "manage-profiles"}));
    EXPECT_TRUE(row(groups, "profile-" + first.id.text()).checked);
    EXPECT_TRUE(row(groups, "profile-" + second.id.text()).checked) << "identical configurations are both in use";
    EXPECT_FALSE(row(groups, "profile-" + store->settings().profiles[0].id.text()).checked);
    EXPECT_EQ(row(groups, "profile-" + store->settings().profiles[0].id.text()).title,
              store->settings().profiles[0].name)
        << "a starter under its localised name";

    // The popover is not rebuilt: its groups are worked out from the store on every call, so the
    // next one already sees the empty list.
    store->updateSettings([](settings::PersistedSettings& s) { s.profiles.clear(); });
    const auto empty = panel.groups();
    // With no profiles the detail is absent, not "Custom", which is for a configuration that
    // matches none of the stored profiles.
    EXPECT_EQ(row(empty, "profiles").detail, std::nullopt);
    EXPECT_EQ(ids(empty).front(), (Strings{"profiles", "no-profiles", "manage-profiles"}));
    EXPECT_TRUE(row(empty, "no-profiles").disabled);
    // Activating a disabled row reports false, so a caller can tell that nothing ran.
    EXPECT_FALSE(panel.activate("no-profiles"));

    EXPECT_TRUE(panel.activate("manage-profiles"));
    // The panel is dismissed before the settings are presented, and the order in this list proves
    // it.
    EXPECT_EQ(events, (Strings{"dismiss", "settings"}));
    EXPECT_EQ(store->selectedSection(), settings_index::SettingsSectionID::profiles);
}

TEST_F(Rows, HotKeysThatFailedOrDoNotParseAreNotAdvertised) {
    makeStore();
    auto panel = makePopover();
    panel.state().moreExpanded = true;
    auto groups = panel.groups();
    EXPECT_EQ(row(groups, "undo").keys, (Strings{"\u2303", "\u2325", "Z"}));
    EXPECT_EQ(row(groups, "overview").keys, (Strings{"\u2303", "\u2325", "Space"}));
    // The cheat sheet has keys at first, so their absence further down is due to the changed
    // setting.
    EXPECT_TRUE(row(groups, "cheat").keys);
    EXPECT_EQ(row(groups, "settings").keys, (Strings{"\u2318", ","}));

    // These are the chords that undo and overview showed above. Refusals are stored by chord
    // identity and have to be in place before syncHotkeys tries to register them.
    for (const char* chord : {"ctrl+alt+z", "ctrl+alt+space"}) hotkeys->refusedChords.insert(keys::KeyChord::parsing(chord)->identity());
    store->updateSettings([](settings::PersistedSettings& s) { s.cheatSheetHotkey = "nonsense"; });
    // Registration happens here, so this call must follow both the refusals and the changed
    // setting; the groups are then read afresh.
    store->syncHotkeys();
    groups = panel.groups();
    EXPECT_EQ(row(groups, "undo").keys, (Strings{"\u2325", "\u2318", "Z"})) << "the row's own key equivalent";
    // Unlike undo, overview has no key equivalent of its own to fall back on, so it shows no keys.
    EXPECT_EQ(row(groups, "overview").keys, std::nullopt);
    EXPECT_EQ(row(groups, "cheat").keys, std::nullopt);
}

TEST_F(Navigation, StepsFollowTheAnchorAndTheAxis) {
    // Window 2 is the anchor and shares the last column with window 3. Next is disabled although
    // window 3 follows it, because the steps go from column to column.
    auto state = running({window(1), window(2, "Mail", "com.mail", true), window(3, "Notes", "com.notes")},
                         std::vector{column("a", {1}, 0), column("b", {2, 3}, 600)});
    launchRunning(state);
    auto panel = makePopover();
    auto rows = panel.navigation();
    EXPECT_FALSE(row(rows, "previous-window").disabled);
    EXPECT_TRUE(row(rows, "next-window").disabled) << "the anchor is in the last column";
    EXPECT_EQ(row(rows, "next-window").keys, (Strings{"\u2303", "\u2325", "L"}));
    // The help text joins the row's title with its key caps, written without separators.
    EXPECT_EQ(row(rows, "previous-window").help, "Previous Window (shortcut \u2303\u2325H)");
    EXPECT_EQ(row(rows, "previous-window").symbol, "chevron.backward");

    // This one copy is edited and written back through the rest of the test, so every later step
    // builds on the earlier changes.
    auto configuration = store->settings().configuration;
    configuration.axis = settings::LayoutAxis::vertical;
    store->updateConfiguration(configuration);
    rows = panel.navigation();
    EXPECT_EQ(row(rows, "next-window").keys, (Strings{"\u2303", "\u2325", "J"})) << "focus-down's chord";
    EXPECT_EQ(row(rows, "previous-window").keys, (Strings{"\u2303", "\u2325", "K"}));

    // The axis in force on the display in use wins over the global one.
    state.displays = {display(1, true)};
    store->apply(state);
    // The key is the id of the display just put into the state. The global axis is still vertical,
    // so the change from J back to L can come from this entry alone.
    configuration.displayAxes["1"] = settings::LayoutAxis::horizontal;
    store->updateConfiguration(configuration);
    rows = panel.navigation();
    EXPECT_EQ(row(rows, "next-window").keys, (Strings{"\u2303", "\u2325", "L"})) << "focus-right's chord";

    configuration.layoutMode = settings::LayoutMode::grid;
    store->updateConfiguration(configuration);
    rows = panel.navigation();
    // A grid has no strip axis to step along, so neither axis's focus chord is advertised, and the
    // help text that would quote it goes too.
    EXPECT_EQ(row(rows, "next-window").keys, std::nullopt);
    EXPECT_EQ(row(rows, "next-window").help, std::nullopt) << "no tooltip text of its own";
}

TEST_F(Navigation, TheWindowListNamesWindowsByTitleElseApplication) {
    // Window 77 is in the column but not in the window list below.
    auto tabbed = column("a", {1, 77}, 0);
    tabbed.tabbed = true;  // the titles of tabbed windows are read
    const auto state = running({window(1, "Safari", "com.safari", true), window(2, "Mail", "com.mail")},
                               std::vector{tabbed, column("b", {2}, 600)});
    launchRunning(state);
    // Titles are not part of the state; they are read after launch and need time to arrive.
    advance(1s);
    auto panel = makePopover();
    auto rows = panel.navigation();
    // The columns name three ids, 1, 77 and 2; without 77 the count is 2.
    EXPECT_EQ(row(rows, "windows").detail, "2") << "an id the state does not list is left out";
    // The anchor, window 1, is in the first column, so there is no column before it.
    EXPECT_TRUE(row(rows, "previous-window").disabled);
    EXPECT_EQ(rows.size(), 3u);

    EXPECT_TRUE(panel.activate("windows"));
    rows = panel.navigation();
    // The three fixed rows plus one for each of the two listed windows, so the window rows start
    // at index 3.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[3].id, "window-1");
    EXPECT_EQ(rows[3].title, "Title 1");
    EXPECT_EQ(rows[3].detail, "Safari");
    EXPECT_TRUE(rows[3].checked) << "the anchor";
    EXPECT_FALSE(rows[4].checked);
    // Window 2's column is not tabbed, so its title was not read. The application's name moves up
    // into the title and the detail stays empty, so that the name is not shown twice.
    EXPECT_EQ(rows[4].title, "Mail") << "no title read";
    EXPECT_EQ(rows[4].detail, std::nullopt);

    EXPECT_TRUE(panel.activate("window-2"));
    EXPECT_TRUE(events.empty()) << "a window row leaves the panel open";
    // The row only starts a task; the focus call reaches the engine once the scheduler has run it.
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->calls.back().action, "focus-window");
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 2);
}

TEST_F(CommandSearch, TheListFoldsFamiliesUntilTheUserSearches) {
    launchRunning();
    auto panel = makePopover();
    EXPECT_EQ(ids({panel.commandRows()}), (Ids{{"commands"}}));
    EXPECT_TRUE(panel.activate("commands"));
    // Asks for the rows anew on each call, so it answers for the query set at that moment.
    const auto has = [&](std::string_view id) {
        for (const auto& r : panel.commandRows())
            if (r.id == id) return true;
        return false;
    };
    // A query of blanks counts as no search: the first member of a family stands for the rest, so
    // focus-1 is listed and focus-2 is not.
    for (const char* query : {"", "   "}) {
        panel.state().commandQuery = query;
        EXPECT_TRUE(has("command-focus-1")) << "'" << query << "'";
        EXPECT_FALSE(has("command-focus-2")) << "'" << query << "'";
        EXPECT_TRUE(has("command-workspace-1"));
        EXPECT_FALSE(has("command-workspace-9"));
    }
    panel.state().commandQuery = "focus";
    EXPECT_TRUE(has("command-focus-2")) << "a search lists every member";

    panel.state().commandQuery = "zzzz";
    auto rows = panel.commandRows();
    // A search without a match keeps the heading and adds one disabled row, which keyboard
    // navigation then skips.
    EXPECT_EQ(ids({rows}), (Ids{{"commands", "commands-none"}}));
    EXPECT_TRUE(rows[1].disabled);
    EXPECT_EQ(PanelKeyboard::navigable({rows}), (Strings{"commands"}));

    EXPECT_TRUE(panel.activate("commands"));
    EXPECT_EQ(panel.state().commandQuery, "") << "closing the list clears the search";
    EXPECT_TRUE(panel.activate("commands"));
    // The cleared query makes the reopened list full again; had "zzzz" survived, there would be
    // two rows.
    EXPECT_GT(panel.commandRows().size(), 20u);
}

TEST_F(CommandSearch, RowsCloseThePanelUnlessTheyFocusWalkOrSwitchAView) {
    launchRunning();
    auto panel = makePopover();
    panel.state().commandsExpanded = true;
    // A blank query keeps the families folded, so the commands below have to be found in the
    // unsearched list.
    panel.state().commandQuery = " ";
    struct Case {
        std::string command;
        bool closes;
    };
    // The first five change the focus or a view and leave the panel open to go on from; the other
    // six close it, and moving a window is among them although focusing one is not.
    for (const Case& c : std::vector<Case>{{"focus-left", false},
                                           {"next-window", false},
                                           {"layout-grid", false},
                                           {"toggle-minimap", false},
                                           {"toggle-axis", false},
                                           {"overview", true},
                                           {"cheat-sheet", true},
                                           {"undo", true},
                                           {"pause", true},
                                           {"stack", true},
                                           {"move-left", true}}) {
        // Held in a local variable because find returns a pointer into these groups, which must
        // outlive the checks below.
        const MenuPopoverGroups rows = {panel.commandRows()};
        const auto* found = find(rows, "command-" + c.command);
        ASSERT_NE(found, nullptr) << c.command;
        EXPECT_EQ(found->closes, c.closes) << c.command;
        EXPECT_TRUE(found->nested);
        EXPECT_TRUE(found->symbol);
    }
    // Being disabled does not alter what the row says about closing: undo passed the closes check
    // above in this same state.
    EXPECT_TRUE(row(panel.commandRows(), "command-undo").disabled) << "nothing to undo yet";
    EXPECT_TRUE(row(panel.commandRows(), "command-toggle-minimap").checked);
}

TEST_F(RowActions, PauseDecidesWhenItsTaskRunsNotWhenClicked) {
    launchRunning();
    auto panel = makePopover();
    // Taken while the engine runs and kept on purpose, so the row activated below was built as a
    // pause.
    const auto groups = panel.groups();
    // The engine stops before the task runs: the same row then turns it on.
    run(store->pauseAndRestore());
    ASSERT_FALSE(store->live().running());
    // Goes through the keyboard helper with the old groups, since asking the panel again would
    // give rows for the stopped state.
    EXPECT_TRUE(PanelKeyboard::activate("pause", groups, [] {}));
    advance(1s);
    EXPECT_TRUE(store->live().running());
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Resumed>(), 1u);

    // Fresh groups this time, and the engine still runs when the task starts, so the same row id
    // now pauses.
    EXPECT_TRUE(PanelKeyboard::activate("pause", panel.groups(), [] {}));
    advance(1s);
    EXPECT_FALSE(store->live().running());
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Paused>(), 1u);
    // A pause chosen by the user must not leave the store waiting to start management by itself.
    EXPECT_FALSE(store->enableWhenTrusted());
}

TEST_F(RowActions, TutorialStartsManagementThenTheTutorialOnAStripElseSettings) {
    // The settings have to be on disk before the store is made, which reads them as it starts.
    writeSettings(onboarded());
    makeStore();
    auto panel = makePopover();
    panel.state().moreExpanded = true;
    EXPECT_TRUE(panel.activate("tutorial"));
    // Compared before the clock moves, so the dismissal cannot have waited for management to
    // start.
    EXPECT_EQ(events, Strings{"dismiss"}) << "the panel closes before the action";
    // Leaves time for the whole chain: management has to be running before the tutorial can start.
    advance(2s);
    EXPECT_TRUE(store->live().running());
    EXPECT_TRUE(store->tutorialActive());

    events.clear();
    // Ends the tutorial started above, so the second activation begins without one.
    store->skipTutorial();
    auto configuration = store->settings().configuration;
    configuration.layoutMode = settings::LayoutMode::columns;
    store->updateConfiguration(configuration);
    // Picks a section other than General, so the final check shows that the row itself made the
    // change.
    store->setSelectedSection(settings_index::SettingsSectionID::shortcuts);
    EXPECT_TRUE(panel.activate("tutorial"));
    advance(1s);
    // Management already runs but the layout is columns, so the row opens the settings in place of
    // the tutorial.
    EXPECT_EQ(events, (Strings{"dismiss", "settings"}));
    EXPECT_EQ(store->selectedSection(), settings_index::SettingsSectionID::general);
}

TEST_F(RowActions, MinimapUndoAndOverviewGoThroughTheStore) {
    launchRunning();
    auto panel = makePopover();
    panel.state().moreExpanded = true;
    EXPECT_TRUE(row(panel.groups(), "minimap").checked);
    EXPECT_TRUE(panel.activate("minimap"));
    EXPECT_EQ(store->settings().minimapMode, settings::MinimapMode::off);
    EXPECT_FALSE(row(panel.groups(), "minimap").checked);
    // Switching the minimap leaves the panel open, so the list is still empty when the overview
    // row is activated.
    EXPECT_TRUE(events.empty());

    EXPECT_TRUE(panel.activate("overview"));
    EXPECT_EQ(overview->toggles, 1);
    EXPECT_TRUE(row(panel.groups(), "undo").disabled);
    // The refused activation adds no dismissal, so the two counted below belong to the overview
    // and to the undo that ran.
    EXPECT_FALSE(panel.activate("undo"));
    auto changed = running({window(1)});
    changed.undoCount = 1;  // the engine keeps the history while it runs
    // The undo row follows the engine's state: a count of 1 is enough to enable it in the popover
    // already open.
    store->apply(changed);
    EXPECT_TRUE(panel.activate("undo"));
    EXPECT_EQ(events, (Strings{"dismiss", "dismiss"}));
    // The dismissal was recorded at once, but the engine's undo runs in a task and needs the clock
    // to move.
    advance(1s);
    EXPECT_EQ(engine->count("undo"), 1u);
}

}  // namespace
}  // namespace korvix_app::menu_panel::testing
