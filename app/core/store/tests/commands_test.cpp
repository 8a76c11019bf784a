// Engine commands, undo and change notices.

#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::testing::running;
using engine_link::testing::window;

using Commands = StoreFixture;

// Keeps the store busy for a while with an enable whose start is slow.
void occupy(StoreFixture& f, runtime::Duration how_long) {
    f.engine->script["start"] = {Scripted::answers(running({window(1)}), how_long)};
    f.store->performRepairAction();  // Try Again: an enable regardless of any mismatch
    // Runs what is ready without reaching the end of the delay, so the enable is still pending and
    // the caller goes on with one busy operation.
    f.scheduler.runUntilIdle();
    ASSERT_EQ(f.store->busyOperations(), 1);
}

TEST_F(Commands, ACommandIsSentAtOnceAndItsStateTaken) {
    launchRunning();
    const auto before = scheduler.now();
    // Window 2 is in this reply as the target, so the last check shows that the reply's state was
    // applied and not just its success noted.
    engine->script["focus-right"] = {Scripted::answers(running({window(1), window(2, "B", "b", true)}))};
    EXPECT_EQ(run(store->command("focus-right")), true);
    EXPECT_EQ(scheduler.now(), before) << "nothing busy: no waiting";
    EXPECT_EQ(store->lastAction(), "focus-right");
    EXPECT_EQ(store->live().windowTarget()->id, 2);
}

TEST_F(Commands, ACommandWaitsAtMostASecondForABusyStoreThenIsDropped) {
    launchRunning();
    // Three seconds outlast the one-second limit, so the command gives up after exactly 1s and the
    // engine never sees "stack".
    occupy(*this, 3s);
    const auto before = scheduler.now();
    EXPECT_EQ(run(store->command("stack")), false);
    EXPECT_EQ(scheduler.now() - before, 1s);
    EXPECT_EQ(engine->count("stack"), 0u);
    EXPECT_EQ(store->notice(), "Korvix is busy. Try again in a moment.");

    // A shorter busy spell only delays it.
    advance(3s);
    // One of the first enable's three seconds is already spent, so the 3s just advanced finish it.
    // The new 300ms stay below the limit, and this time the command is sent.
    occupy(*this, 300ms);
    EXPECT_EQ(run(store->command("stack")), true);
    EXPECT_EQ(engine->count("stack"), 1u);
}

TEST_F(Commands, AReplyAfterManagementChangedIsDropped) {
    launchRunning();
    // The reply is due after 1s and carries window 9 as a marker. Restoring at 500ms comes first,
    // so when the reply arrives neither its state nor its action name may replace what the restore
    // left.
    engine->script["stack"] = {Scripted::answers(running({window(9)}), 1s)};
    auto sending = runtime::spawn(scheduler, store->command("stack"));
    advance(500ms);
    run(store->pauseAndRestore());
    advance(1s);
    EXPECT_TRUE(sending.done());
    EXPECT_EQ(store->lastAction(), "Windows restored");
    EXPECT_NE(store->live().state()->windows.front().id, 9);
}

TEST_F(Commands, FailuresAreShownExceptCancellations) {
    launchRunning();
    // The answers are used in order: the first call is rejected, the second cancelled. The banner
    // is dismissed in between, so the final check can only fail on a new one.
    engine->script["stack"] = {Scripted::fails(EngineFailure::rejected("No focused window")),
                               Scripted::fails(EngineError::cancelled())};
    run(store->command("stack"));
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "No focused window");
    store->dismissBanner();
    run(store->command("stack"));
    EXPECT_FALSE(store->banner());
}

TEST_F(Commands, WindowCommandsNameTheTargetedWindow) {
    launchRunning(running({window(42, "Mail", "com.mail", true)}));
    korvix::json::Object args;
    // The caller's id 7 must lose to the targeted window 42.
    args.set("id", korvix::json::Value(7));
    run(store->windowCommand("stack", args));
    EXPECT_EQ(engine->calls.back().args.find("id")->as_double(), 42);

    store->apply(running({window(43, "Korvix", "com.korvix.mac", true)}));  // the target closed
    // No window is targeted now, so the command goes out without an id rather than with the stale
    // 42.
    run(store->windowCommand("stack"));
    EXPECT_TRUE(engine->calls.back().args.empty());
}

TEST_F(Commands, UndoWithoutAnEngineWalksTheSettingsStackBackAndSaysWhenNothingIsLeft) {
    makeStore();
    const double original = store->settings().configuration.gap;
    // The second after each edit lets it become an undo step of its own. Twenty-five edits meet a
    // stack of 20, which keeps the gaps 5 to 24; the original and the gaps 1 to 4 fall off the old
    // end.
    for (int edit = 1; edit <= 25; ++edit) {
        store->updateConfiguration(withGap(store->settings().configuration, edit));
        advance(1s);
    }
    EXPECT_EQ(store->settingsUndo().size(), 20u);
    EXPECT_EQ(store->settings().configuration.gap, 25);
    // The first undo goes from 25 to 24 and the twentieth reaches 5, which empties the stack.
    for (int undo = 24; undo >= 5; --undo) {
        EXPECT_TRUE(*run(store->undo()));
        EXPECT_EQ(store->settings().configuration.gap, undo);
    }
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Undone>(), 20u);
    EXPECT_FALSE(*run(store->undo()));
    EXPECT_EQ(store->settings().configuration.gap, 5);
    EXPECT_NE(store->settings().configuration.gap, original);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Undone>(), 20u) << "nothing undone, nothing announced";
    EXPECT_EQ(store->notice(), "Nothing to undo.");
    // Gives the last undone value time to reach the file.
    advance(1s);
    EXPECT_NE(korvix::testing::file_text(folder / "settings.json").find("\"gap\":5"), std::string::npos);
}

TEST_F(Commands, AnEditMadeWhileAnUndoWaitsMakesThatUndoDoNothing) {
    makeStore();
    store->updateConfiguration(withGap(store->settings().configuration, 20));
    engine->validateDelay = 2s;  // the commit holds the configuration queue
    // Past the 300ms wait for further edits, so the check of gap 20 is running and the undo
    // started next has to queue behind it. The edit to 30 arrives while it waits, and taking that
    // back is not what the undo was asked for.
    advance(400ms);
    auto undoing = runtime::spawn(scheduler, store->undo());
    advance(100ms);
    store->updateConfiguration(withGap(store->settings().configuration, 30));
    advance(5s);
    EXPECT_TRUE(undoing.done());
    EXPECT_EQ(store->settings().configuration.gap, 30);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Undone>(), 0u);
}

TEST_F(Commands, UndoWithAnEngineAsksTheEngineAndAdoptsItsConfiguration) {
    launchRunning();
    auto undone = running({window(1)});
    undone.undoCount = 0;
    // The reply brings its own configuration, with gap 4. The settings and the last valid
    // configuration must both take it over, since with an engine the undo history is the engine's.
    undone.config = engine_link::EngineConfiguration{};
    undone.config->gap = 4;
    undone.config->animationMs = 180;
    engine->script["undo"] = {Scripted::answers(undone), Scripted::fails(EngineFailure::rejected("Nothing to undo"))};
    EXPECT_TRUE(*run(store->undo()));
    EXPECT_EQ(store->settings().configuration.gap, 4);
    EXPECT_EQ(store->lastValidConfiguration().gap, 4);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Undone>(), 1u);

    EXPECT_FALSE(*run(store->undo()));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Undone>(), 1u) << "a refused undo is not announced";
    EXPECT_EQ(store->banner()->message, "Nothing to undo");
}

TEST_F(Commands, WithChangeNoticesOffUndoStillUndoes) {
    makeStore();
    store->updateSettings([](settings::PersistedSettings& s) { s.showChangeHUD = false; });
    store->updateConfiguration(withGap(store->settings().configuration, 20));
    advance(1s);
    EXPECT_TRUE(*run(store->undo()));
    // 12 is the gap from before the edit: the switch silences the notice, not the undo.
    EXPECT_EQ(store->settings().configuration.gap, 12);
    EXPECT_TRUE(notices->shown.empty());
}

}  // namespace
}  // namespace korvix_app::store::testing
