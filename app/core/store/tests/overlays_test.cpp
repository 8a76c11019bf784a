// Hot keys, the overlays feed, display changes and automation.

#include "app/core/automation/deep_link.h"
#include "app/core/catalog/hotkey_plan.h"
#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using catalog::HotkeyPlan;
using engine_link::testing::column;
using engine_link::testing::running;
using engine_link::testing::window;
using engine_link::testing::withRevision;

using HotKeys = StoreFixture;
using Overlays = StoreFixture;
using DisplayChanges = StoreFixture;
using Automation = StoreFixture;

TEST_F(HotKeys, OnlyTheDifferenceIsRegisteredAndRefusalsAreListedUntilTheChordChanges) {
    makeStore();
    store->syncHotkeys();
    // The three are undo, the cheat sheet and the overview. They are registered in a normal form,
    // so "ctrl+alt+z" and "alt+ctrl+z" are the same chord.
    EXPECT_EQ(hotkeys->registered.size(), 3u);
    EXPECT_EQ(hotkeys->registered[std::string(HotkeyPlan::undoID)], "alt+ctrl+z");
    const int registrations = hotkeys->registrations;

    // The settings change brings the registrations up to date by itself. One chord goes and one
    // comes; the other two hot keys are not touched.
    store->updateSettings([](settings::PersistedSettings& s) { s.undoHotkey = "ctrl+alt+u"; });
    EXPECT_EQ(hotkeys->registrations - registrations, 1);
    EXPECT_EQ(hotkeys->unregistrations, 1);
    EXPECT_EQ(hotkeys->registered[std::string(HotkeyPlan::undoID)], "alt+ctrl+u");

    // The refusal is written in the normal form, while the setting below uses capitals and another
    // order, and the two still have to meet.
    hotkeys->refusedChords = {"alt+ctrl+slash"};
    store->updateSettings([](settings::PersistedSettings& s) { s.cheatSheetHotkey = "Ctrl+Alt+Slash"; });
    EXPECT_EQ(store->hotkeyFailures(), std::set<std::string>{std::string(HotkeyPlan::cheatSheetID)});
    // Counted after the refused attempt, so that a second attempt with the same chord would show.
    const int afterRefusal = hotkeys->registrations;
    store->syncHotkeys();
    EXPECT_EQ(hotkeys->registrations, afterRefusal) << "a refused hot key is not tried again";
    // A new chord is tried again, and its success clears the entry from the failures.
    store->updateSettings([](settings::PersistedSettings& s) { s.cheatSheetHotkey = "ctrl+alt+k"; });
    EXPECT_TRUE(store->hotkeyFailures().empty());

    // The overview's earlier chord has to go even though nothing can take its place. The system is
    // never asked about the new text, so there is no refusal to list.
    store->updateSettings([](settings::PersistedSettings& s) { s.overviewHotkey = "not a chord"; });
    EXPECT_FALSE(hotkeys->registered.contains(std::string(HotkeyPlan::overviewID)));
    EXPECT_TRUE(store->hotkeyFailures().empty()) << "a text that is no chord is no failure";
}

// While a chord field records, our hot keys stand aside (a chord of ours is
// recorded, not obeyed) and the engine is told, in order and only with the
// latest word, so it hands the keys to the field; all comes back at the end.
TEST_F(HotKeys, WhileAChordFieldRecordsTheyStandAsideAndTheEngineIsTold) {
    launchRunning();
    // Collects each word told since the calls were last cleared, so the expected lists below grow
    // from step to step.
    auto words = [&] {
        std::vector<bool> told;
        for (const auto& call : engine->calls)
            if (call.action == "chord-recording") told.push_back(call.args.find("recording")->as_bool());
        return told;
    };
    ASSERT_EQ(hotkeys->registered.size(), 3u);
    // The refused chord leaves a failure behind before any recording starts, so that the test can
    // see it survive the hot keys being set aside.
    hotkeys->refusedChords = {"alt+ctrl+k"};
    store->updateSettings([](settings::PersistedSettings& s) { s.cheatSheetHotkey = "ctrl+alt+k"; });
    ASSERT_FALSE(store->hotkeyFailures().empty());

    // The hot keys stay aside as long as at least one such hold exists. Resetting a hold gives it
    // up, and the last one to go brings them back.
    auto first = store->holdKeysForRecording();
    EXPECT_TRUE(hotkeys->registered.empty());
    EXPECT_FALSE(store->hotkeyFailures().empty()) << "a hot key set aside keeps its failure";
    store->updateSettings([](settings::PersistedSettings& s) { s.undoHotkey = "ctrl+alt+u"; });
    EXPECT_TRUE(hotkeys->registered.empty()) << "a chord recorded meanwhile waits too";
    // The next field starts as the first one stops: no gap in between.
    auto second = store->holdKeysForRecording();
    // The second hold was taken before this one is given up, so the hot keys must not return in
    // between and the engine hears no second word.
    first.reset();
    scheduler.runUntilIdle();
    EXPECT_TRUE(hotkeys->registered.empty());
    EXPECT_EQ(words(), std::vector<bool>{true});

    second.reset();
    scheduler.runUntilIdle();
    // The undo chord comes back as changed during the recording, not as it was when the hot keys
    // were set aside.
    EXPECT_EQ(hotkeys->registered[std::string(HotkeyPlan::undoID)], "alt+ctrl+u");
    EXPECT_EQ(words(), (std::vector<bool>{true, false}));

    // A slow engine: what changes while a word is on its way is told after
    // it, and only when the latest state differs from what was told.
    engine->script["chord-recording"] = {Scripted::answers(engine->held, 300ms)};
    // The first word takes 300 ms to be answered. Within that time the hold is given up and taken
    // again, which leaves the state as already told, so just one true is added.
    auto quick = store->holdKeysForRecording();
    scheduler.runUntilIdle();
    quick.reset();
    quick = store->holdKeysForRecording();
    advance(1s);
    EXPECT_EQ(words(), (std::vector<bool>{true, false, true}));
    // Here three changes in a row end with no field recording. The engine was last told true, so a
    // single false is due and the steps between are never sent.
    quick.reset();
    quick = store->holdKeysForRecording();
    quick.reset();
    advance(1s);
    EXPECT_EQ(words(), (std::vector<bool>{true, false, true, false}));

    // An engine started again while a field records is told too.
    quick = store->holdKeysForRecording();
    advance(1s);
    engine->exit(9);
    advance(2s);  // restarted after 0.5 s
    ASSERT_TRUE(store->live().running());
    // The two words at the end are both true: one for the hold, and one for the restarted engine,
    // which knows nothing of what the one before it was told.
    EXPECT_EQ(words(), (std::vector<bool>{true, false, true, false, true, true}));
    quick.reset();
    advance(1s);

    // Without an engine the hot keys still stand aside, and nothing is sent.
    engine->running = false;
    // The store has to lose its state as well, since it would otherwise still take the engine for
    // running.
    store->apply(std::nullopt);
    engine->calls.clear();
    quick = store->holdKeysForRecording();
    EXPECT_TRUE(hotkeys->registered.empty());
    quick.reset();
    advance(1s);
    EXPECT_TRUE(words().empty());
    EXPECT_TRUE(hotkeys->registered.contains(std::string(HotkeyPlan::undoID)));
}

TEST_F(HotKeys, PressingThemTogglesTheirPanelsUndoesOrAppliesAProfile) {
    settings::PersistedSettings document = onboarded();
    document.profiles.front().hotkey = "ctrl+alt+p";
    document.profiles.front().configuration.gap = 24;
    writeSettings(document);
    makeStore();
    run(store->launch());
    // The fake delivers a press by hot key ID, so this tests what each ID does and not the chord
    // itself.
    hotkeys->press(std::string(HotkeyPlan::cheatSheetID));
    EXPECT_EQ(cheatSheet->toggles, 1);
    hotkeys->press(std::string(HotkeyPlan::overviewID));
    EXPECT_TRUE(overview->showing);

    // The profile's gap of 24 is in the settings at once. The engine is sent the configuration
    // only after the edit's wait, which the next second covers.
    hotkeys->press(HotkeyPlan::profileID(store->settings().profiles.front().id));
    EXPECT_EQ(store->settings().configuration.gap, 24);
    advance(1s);
    EXPECT_EQ(engine->count("configure"), 1u);

    // Undo only while management runs and something can be undone.
    auto withHistory = *store->live().state();
    withHistory.undoCount = 1;
    store->apply(withHistory);
    run(store->pauseAndRestore());
    hotkeys->press(std::string(HotkeyPlan::undoID));
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->count("undo"), 0u);
    run(store->enable(false));
    // Enabling brought in a new state, so the history has to be given to the store again, with a
    // revision high enough not to be dropped.
    store->apply(withRevision(withHistory, 1000));
    hotkeys->press(std::string(HotkeyPlan::undoID));
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->count("undo"), 1u);
}

TEST_F(Overlays, TheNavigatingMinimapShowsAfterAFocusMoveAndHidesAfterItLingered) {
    launchRunning(withRevision(running({window(1, "A", "a", true), window(2)}), 1));
    // The focus moves from window 1 to window 2, and that move is what brings up the minimap.
    store->apply(withRevision(running({window(1), window(2, "B", "b", true)}), 100));
    EXPECT_TRUE(overlays->minimapVisible);
    // It is still there at 1.6 s and gone at 1.7 s, which places the end of the 1.65 s between the
    // two checks.
    advance(1600ms);
    EXPECT_TRUE(overlays->minimapVisible);
    advance(100ms);
    EXPECT_FALSE(overlays->minimapVisible) << "gone 1.65 s after the move";

    // In this mode the minimap appears without a focus move and the lingering time no longer hides
    // it.
    store->updateSettings([](settings::PersistedSettings& s) { s.minimapMode = settings::MinimapMode::always; });
    EXPECT_TRUE(overlays->minimapVisible);
    advance(10s);
    EXPECT_TRUE(overlays->minimapVisible);
    store->updateSettings([](settings::PersistedSettings& s) { s.minimapMode = settings::MinimapMode::off; });
    // The focus moves back to window 1, the kind of change that showed the minimap before. With
    // the mode off it must stay hidden and must not take clicks either.
    store->apply(withRevision(running({window(1, "A", "a", true), window(2)}), 200));
    EXPECT_FALSE(overlays->minimapVisible);
    EXPECT_FALSE(overlays->minimapClickable);
}

TEST_F(Overlays, AnOpenOverviewClosesOnceManagementStops) {
    launchRunning();
    // Set directly instead of through the hot key, because only the closing is tested here.
    overview->showing = true;
    run(store->pauseAndRestore());
    EXPECT_FALSE(overview->showing);
}

TEST_F(Overlays, TabTitlesAreReadAtMostEveryOneAndAHalfSeconds) {
    auto tabbed = column("t", {1, 2}, 0);
    tabbed.tabbed = true;
    launchRunning(withRevision(running({window(1), window(2)}, std::vector{tabbed}), 1));
    // The first read comes with the launch and starts the waiting time. Refreshing at once and
    // after 1 s reuses the titles; at 1.6 s the limit of 1.5 s has passed and they are read again.
    EXPECT_EQ(titleReads, 1);
    EXPECT_EQ(overlays->titles.at(2), "Title 2");
    store->refreshOverlays();
    advance(1s);
    store->refreshOverlays();
    scheduler.runUntilIdle();
    EXPECT_EQ(titleReads, 1);
    advance(600ms);
    store->refreshOverlays();
    scheduler.runUntilIdle();
    EXPECT_EQ(titleReads, 2);
}

TEST_F(Overlays, TheMinimapAndTabControlsSendTheirCommands) {
    launchRunning();
    // The store hands these controls to the overlays. The assertion keeps a missing one from being
    // called below.
    ASSERT_TRUE(overlays->controls && overlays->tabs);
    overlays->controls->move(4, 2);
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->calls.back().action, "move-to");
    EXPECT_EQ(engine->calls.back().args.find("position")->as_double(), 2);
    overlays->tabs->perform("close-tab", 4);
    scheduler.runUntilIdle();
    EXPECT_EQ(engine->calls.back().action, "close-tab");
    // An action without keys gives an empty answer, so a menu can show it without a chord.
    EXPECT_FALSE(overlays->tabs->keys("no-such-action"));
    EXPECT_TRUE(overlays->tabs->keys("focus-left"));
    EXPECT_TRUE(overlays->controls->running());
    overlays->controls->pause();
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->live().running());
    EXPECT_FALSE(overlays->controls->running()) << "so the menu offers to turn it on";
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Paused>(), 1u);
    // The same control turns management on again, because it acts on the state it finds. Each
    // change is announced once, as when it comes from the menu.
    overlays->controls->pause();
    scheduler.runUntilIdle();
    EXPECT_TRUE(store->live().running());
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Resumed>(), 1u);
}

TEST_F(DisplayChanges, ABurstIsHandledOnceAndResendsTheConfigurationOnlyWithADisplaySwitchedOff) {
    launchRunning();
    // Notifications go out at 0, 200 and 400 ms. The loop ends at 600 ms, when a wait counted from
    // the first one would already be over, yet nothing has been handled: each new notification
    // starts the wait again.
    for (int i = 0; i < 3; ++i) {
        notifications->post(SystemNotification::screenParametersChanged);
        advance(200ms);
    }
    EXPECT_EQ(store->displayRevision(), 0);
    advance(400ms);
    EXPECT_EQ(store->displayRevision(), 1) << "0.6 s after the last";
    advance(2s);
    EXPECT_EQ(engine->count("configure"), 0u) << "all displays managed: nothing to send";

    store->updateConfiguration([this] {
        auto c = store->settings().configuration;
        // The setting records which displays are switched off, while the engine gets the list of
        // those left. That list depends on what is plugged in, so a display change makes it out of
        // date.
        c.enabledDisplays = {{"2", false}};
        return c;
    }());
    advance(1s);
    EXPECT_EQ(engine->calls.back().args.find("enabledDisplays")->as_array().size(), 1u);
    // Display 3 has no entry in the settings and counts as managed, so it joins the list without
    // any edit.
    displays = {1, 3};  // display 3 plugged in
    notifications->post(SystemNotification::screenParametersChanged);
    advance(1s);
    // One configure came from the edit and one from the display change.
    EXPECT_EQ(engine->count("configure"), 2u);
    EXPECT_EQ(korvix::json::to_compact(*engine->calls.back().args.find("enabledDisplays")), "[1,3]");

    // A display list that cannot be read keeps the last one read.
    displays = {};
    notifications->post(SystemNotification::screenParametersChanged);
    advance(1s);
    EXPECT_EQ(korvix::json::to_compact(*engine->calls.back().args.find("enabledDisplays")), "[1,3]");
}

TEST_F(DisplayChanges, AnEditWaitingForItsCommitIsNotCommittedTwice) {
    launchRunning();
    notifications->post(SystemNotification::screenParametersChanged);
    // The display change falls due 600 ms after the notification, 200 ms from here. With display 2
    // switched off it would send the configuration itself, so the waiting edit and the display
    // change have to end in one validate and one configure.
    advance(400ms);
    // Still waiting for its commit when the display change is handled.
    store->updateConfiguration([this] {
        auto c = store->settings().configuration;
        c.enabledDisplays = {{"2", false}};
        return c;
    }());
    advance(5s);
    EXPECT_EQ(store->displayRevision(), 1);
    EXPECT_EQ(engine->count("validate"), 1u);
    EXPECT_EQ(engine->count("configure"), 1u);
}

TEST_F(DisplayChanges, AProfileSetForTheNewDisplaySetAppliesItselfOnce) {
    settings::PersistedSettings document = onboarded();
    // The sizes stand here in the opposite order from the screens below, so the match must not
    // depend on the order in which the system lists the displays.
    document.profiles[1].arrangement = "2:1512x982,2560x1440";
    document.profiles[1].configuration.gap = 6;
    writeSettings(document);
    makeStore();
    run(store->launch());
    screens = {{2560, 1440}, {1512, 982}};
    notifications->post(SystemNotification::screenParametersChanged);
    advance(1s);
    EXPECT_EQ(store->settings().configuration.gap, 6);
    EXPECT_EQ(store->notice(), "Displays changed. Applied the Writing profile.");
    store->setNotice(std::nullopt);
    // The displays are unchanged this time. Applying the profile again would undo whatever the
    // user has changed since, so a repeated notification does nothing.
    notifications->post(SystemNotification::screenParametersChanged);
    advance(1s);
    EXPECT_FALSE(store->notice()) << "the same display set again";
}

TEST_F(DisplayChanges, NoObserverActsAfterQuitBegins) {
    launchRunning();
    run(store->shutdown());
    // The 2 s that follow are well past the 0.6 s wait, so a handler still in place would have
    // raised the display revision.
    notifications->post(SystemNotification::screenParametersChanged);
    advance(2s);
    EXPECT_EQ(store->displayRevision(), 0);
}

automation::KorvixDeepLink::Command verb(std::string name, std::map<std::string, std::string> arguments = {}) {
    // The result is dereferenced unchecked, so the name and arguments must form a command that
    // make accepts.
    return *automation::KorvixDeepLink::Command::make(name, std::move(arguments));
}

TEST_F(Automation, VerbsSayWhatBecameOfThem) {
    writeSettings(onboarded());
    makeStore();
    // No engine has been launched yet, and that is reported before anything else about the verb
    // matters.
    EXPECT_EQ(*run(store->performAutomation(verb("focus", {{"direction", "left"}}))), AutomationOutcome::notRunning);
    run(store->launch());
    // The engine now runs but does not list fixed layouts among its capabilities, so the verb is
    // turned down as unsupported and not as failed.
    EXPECT_EQ(*run(store->performAutomation(verb("layout", {{"mode", "grid"}}))), AutomationOutcome::unsupported);

    auto capable = *store->live().state();
    capable.capabilities = std::vector<std::string>{"fixed-layouts"};
    capable.config = engine_link::EngineConfiguration{};
    capable.config->gap = 12;
    capable.config->animationMs = 180;
    capable.config->modifierScroll = true;
    // This is the layout the engine reports as its own. The store takes the mode and the 3 slots
    // from it into the settings, although the verb named only the mode.
    capable.config->layoutMode = settings::LayoutMode::grid;
    capable.config->layoutSlots = 3;
    engine->script["set-layout"] = {Scripted::answers(capable)};
    store->apply(withRevision(capable, 1000));
    EXPECT_EQ(*run(store->performAutomation(verb("layout", {{"mode", "grid"}}))), AutomationOutcome::performed);
    EXPECT_EQ(store->settings().configuration.layoutMode, settings::LayoutMode::grid) << "the engine's change is adopted";
    EXPECT_EQ(store->settings().configuration.layoutSlots, 3);

    // A layout of its own only for a display the engine shows or the settings remember.
    const auto sent = engine->count("set-layout");
    EXPECT_EQ(*run(store->performAutomation(verb("layout", {{"mode", "grid"}, {"displayId", "5"}}))),
              AutomationOutcome::unknownDisplay);
    // The display is checked before anything is sent, so the engine never sees a layout for a
    // display that nobody knows.
    EXPECT_EQ(engine->count("set-layout"), sent);
    // As soon as the engine's state lists display 5, the very same command goes through.
    capable.displays = {engine_link::testing::display(5)};
    store->apply(withRevision(capable, 1001));
    EXPECT_EQ(*run(store->performAutomation(verb("layout", {{"mode", "grid"}, {"displayId", "5"}}))),
              AutomationOutcome::performed);

    // The engine is there but refuses, which the caller must be able to tell from no engine at
    // all.
    engine->script["focus"] = {Scripted::fails(EngineFailure::rejected("Window management is paused"))};
    EXPECT_EQ(*run(store->performAutomation(verb("focus", {{"direction", "left"}}))), AutomationOutcome::failed);
}

TEST_F(Automation, TheUndoVerbRunsTheStoresUndo) {
    launchRunning();
    auto withHistory = *store->live().state();
    withHistory.undoCount = 2;
    store->apply(withRevision(withHistory, 1000));
    EXPECT_EQ(*run(store->performAutomation(verb("undo"))), AutomationOutcome::performed);
    EXPECT_EQ(engine->count("undo"), 1u);
    // The announcement comes from the store's undo. Passing the verb straight to the engine would
    // undo the change without telling the user.
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Undone>(), 1u);
}

}  // namespace
}  // namespace korvix_app::store::testing
