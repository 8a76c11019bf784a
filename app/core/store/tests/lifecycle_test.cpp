// Switching management on and off, the engine's exits, and quitting.

#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::testing::running;
using engine_link::testing::window;

using Lifecycle = StoreFixture;

TEST_F(Lifecycle, LaunchOfAnOnboardedTrustedUserStartsTheEngineAndTheMonitor) {
    writeSettings(onboarded());
    makeStore();
    run(store->launch());
    EXPECT_TRUE(store->live().running());
    EXPECT_TRUE(store->wantsRunning());
    EXPECT_EQ(store->lastAction(), "Window management enabled");
    EXPECT_EQ(notifications->observers.size(), 9u);
    EXPECT_EQ(engine->count("start"), 1u);
    // The monitor long polls with the state's revision.
    advance(10ms);
    // The request for the next state is the latest call, so the monitor began by itself once the
    // engine had started.
    EXPECT_EQ(engine->calls.back().action, "wait-status");
}

TEST_F(Lifecycle, LaunchWithoutOnboardingOrTrustStartsNothing) {
    makeStore();  // not onboarded
    run(store->launch());
    EXPECT_EQ(engine->count("start"), 0u);
    // Gives the periodic check time to run. It must not switch management on for a user who has
    // not finished onboarding.
    advance(5s);
    EXPECT_EQ(engine->count("start"), 0u) << "onboarding switches management on itself";

    writeSettings(onboarded());
    trusted = false;
    makeStore();
    run(store->launch());
    EXPECT_EQ(engine->count("start"), 0u);
    // The launch remembers that management should start once permission is given. The health check
    // acts on this flag, so without it the change below would go unnoticed.
    EXPECT_TRUE(store->enableWhenTrusted());
    // Trust arrives: the health check switches management on within 0.7 s.
    trusted = true;
    advance(700ms);
    EXPECT_EQ(engine->count("start"), 1u);
    EXPECT_TRUE(store->live().running());
}

TEST_F(Lifecycle, AnEngineStartedAfterTheUserSwitchedManagementOffIsStoppedAgain) {
    writeSettings(onboarded());
    makeStore();
    // The start takes one second of virtual time. The user switches off at 0.5 s, and the answer
    // arrives at 1 s, within the second advance, when management is no longer wanted.
    engine->script["start"] = {Scripted::answers(running({window(1)}), 1s)};
    auto launching = runtime::spawn(scheduler, store->launch());
    advance(500ms);
    run(store->pauseAndRestore());  // while the engine starts
    advance(1s);
    EXPECT_TRUE(launching.done());
    // The engine did start, so ignoring its answer would leave it running. It has to be shut down
    // and its state dropped.
    EXPECT_EQ(engine->shutdowns, 1);
    EXPECT_FALSE(store->wantsRunning());
    EXPECT_FALSE(store->live().connected());
}

TEST_F(Lifecycle, LaunchAfterQuitDoesNothing) {
    makeStore();
    // Quits a store that never launched. The launch that follows must see this and register no
    // observers, since nothing would remove them afterwards.
    run(store->shutdown());
    run(store->launch());
    EXPECT_TRUE(notifications->observers.empty());
    EXPECT_EQ(engine->count("start"), 0u);
}

TEST_F(Lifecycle, EnableWithoutTrustAsksForItAndASecondEnableWhileBusyIsRefused) {
    writeSettings(onboarded());
    trusted = false;
    makeStore();
    run(store->enable(false));
    EXPECT_EQ(prompts, 1);
    // Asking for permission has two parts, the system prompt and the settings pane, and the wish
    // to start is kept for when it is granted.
    EXPECT_EQ(opened, std::vector<std::string>{std::string(AppStore::accessibilityPaneURL)});
    EXPECT_TRUE(store->enableWhenTrusted());

    trusted = true;
    // A start of one second keeps the first enable busy while the second is tried at 0.5 s. The
    // second returns without waiting or queueing, so there is still one start when the first has
    // finished.
    engine->script["start"] = {Scripted::answers(running({}), 1s)};
    auto first = runtime::spawn(scheduler, store->enable(false));
    advance(500ms);
    EXPECT_EQ(store->busyOperations(), 1);
    run(store->enable(false));
    EXPECT_EQ(engine->count("start"), 1u) << "the second enable is refused while the first runs";
    advance(500ms);
    EXPECT_TRUE(first.done());
    EXPECT_TRUE(store->live().running());
}

TEST_F(Lifecycle, AStartRefusedForThePermissionCountsOnceThoughTheExitReportsItToo) {
    writeSettings(onboarded());
    makeStore();
    run(store->launch());  // installs the exit handler
    run(store->pauseAndRestore());
    // The engine exits 77 during its start: the start fails and the exit
    // handler hears the same end.
    engine->script["start"] = {Scripted::fails(EngineFailure::permissionDenied())};
    run(store->enable(false));
    // Reports the same end a second time, now through the exit handler. The count must stay at 1,
    // because two would offer Reset Permission after a single refusal.
    engine->exit(77);
    scheduler.runUntilIdle();
    EXPECT_EQ(store->trust().refusals, 1);
    EXPECT_EQ(store->repairActionTitle(), "Try Again");
    EXPECT_EQ(store->readiness(), Readiness::accessibilityRefused);
    EXPECT_TRUE(store->enableWhenTrusted());

    // Try Again starts regardless of the mismatch; refused again, the count is 2.
    store->performRepairAction();
    // The repair action returns at once and does its work in a task, so the scheduler has to run
    // before the engine's exit is reported.
    scheduler.runUntilIdle();
    engine->exit(77);
    scheduler.runUntilIdle();
    EXPECT_EQ(store->trust().refusals, 2);
    // The offered repair depends on the count: Try Again after one refusal, Reset Permission after
    // two.
    EXPECT_EQ(store->repairActionTitle(), "Reset Permission");

    // A successful start clears the count.
    engine->script.erase("start");
    // With the scripted failure erased just above, the start succeeds and the count goes back to
    // 0, so an old refusal does not add to a later one.
    run(store->enable(true));
    EXPECT_EQ(store->trust().refusals, 0);
}

TEST_F(Lifecycle, ARunningEngineExitingWith77WaitsForTrust) {
    launchRunning();
    // This engine was already running, unlike in the test above, so the exit handler alone has to
    // count the refusal, hide the overlays and drop the state. Restarting at once would only be
    // refused again.
    engine->exit(77);
    scheduler.runUntilIdle();
    EXPECT_FALSE(store->wantsRunning());
    EXPECT_TRUE(store->enableWhenTrusted());
    EXPECT_FALSE(store->live().connected());
    EXPECT_EQ(store->trust().refusals, 1);
    EXPECT_EQ(overlays->hides, 1);
    EXPECT_EQ(engine->count("start"), 1u) << "no restart";
}

TEST_F(Lifecycle, AStartFailureBecomesABannerOrTheFatalMessage) {
    writeSettings(onboarded());
    makeStore();
    // The two failures are used in order, one for each enable. A timeout gives a banner and leaves
    // the fatal message empty; an unavailable engine sets the fatal message.
    engine->script["start"] = {Scripted::fails(EngineFailure::timedOut()), Scripted::fails(EngineFailure::unavailable())};
    run(store->enable(false));
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->severity, engine_link::StatusBanner::Severity::error);
    EXPECT_EQ(store->banner()->message, EngineFailure::timedOut().errorDescription());
    EXPECT_FALSE(store->fatalMessage());
    run(store->enable(false));
    EXPECT_EQ(store->fatalMessage(), EngineFailure::unavailable().errorDescription());
}

TEST_F(Lifecycle, PauseRestoresTheWindowsAndKeepsTheEngine) {
    launchRunning();
    run(store->pauseAndRestore());
    EXPECT_EQ(engine->count("restore"), 1u);
    EXPECT_EQ(store->lastAction(), "Windows restored");
    EXPECT_FALSE(store->wantsRunning());
    // Connected but not running: the engine stays and its state is still held, only management is
    // off. That is why the next pause sends a restore again.
    EXPECT_TRUE(store->live().connected());
    EXPECT_FALSE(store->live().running());
    EXPECT_EQ(engine->shutdowns, 0);

    // Without a held state there is nothing to restore.
    engine->script["restore"] = {Scripted::fails(EngineFailure::timedOut())};
    run(store->pauseAndRestore());
    EXPECT_EQ(engine->shutdowns, 1) << "a failed restore stops the engine";
    EXPECT_FALSE(store->live().connected());
    EXPECT_TRUE(store->banner());
    run(store->pauseAndRestore());
    // The failed restore dropped the held state, so the third pause sends nothing and the count
    // stays at 2.
    EXPECT_EQ(engine->count("restore"), 2u);
}

TEST_F(Lifecycle, QuitSettlesAnEditStopsEverythingAndRestoresTheWindows) {
    launchRunning();
    auto edited = store->settings().configuration;
    edited.gap = 20;
    store->updateConfiguration(edited);  // not committed yet
    run(store->shutdown());
    EXPECT_TRUE(store->quitting());
    // Quitting takes the pending edit over as the valid configuration and writes it to the
    // settings file, but does not send it to an engine that is about to stop.
    EXPECT_EQ(store->lastValidConfiguration().gap, 20);
    EXPECT_EQ(engine->count("configure"), 0u) << "nothing is sent while quitting";
    EXPECT_EQ(engine->count("validate"), 0u);
    EXPECT_EQ(engine->shutdowns, 1);
    EXPECT_TRUE(hotkeys->registered.empty());
    EXPECT_TRUE(notifications->observers.empty());
    EXPECT_EQ(overlays->closes, 1);
    EXPECT_EQ(overview->hides, 1) << "the overview goes at once, without fading";
    EXPECT_NE(korvix::testing::file_text(folder / "settings.json").find("\"gap\":20"), std::string::npos);

    // Counts the calls before letting 30 seconds pass, so that a polling, health check or restart
    // task that outlived the quit would show as an extra call.
    const auto callsAfterQuit = engine->calls.size();
    advance(30s);
    EXPECT_EQ(engine->calls.size(), callsAfterQuit) << "no task polls, checks or restarts after quit";
    run(store->shutdown());
    EXPECT_EQ(engine->shutdowns, 1) << "a second quit returns at once";
}

TEST_F(Lifecycle, QuitWithAnInvalidEditKeepsTheLastValidConfiguration) {
    launchRunning();
    // A configuration that bypassed validation (no edit through the store can).
    auto invalid = store->settings().configuration;
    // A gap of 1000 is not valid. It is put straight into the settings, which updateSettings
    // allows, because an edit through updateConfiguration would not let it in.
    invalid.gap = 1000;
    store->updateSettings([&](settings::PersistedSettings& s) { s.configuration = invalid; });
    run(store->shutdown());
    // 12 is the gap the store had before, so quitting went back to the last valid configuration as
    // a whole instead of limiting 1000 to the nearest allowed value.
    EXPECT_EQ(store->settings().configuration.gap, 12);
}

}  // namespace
}  // namespace korvix_app::store::testing
