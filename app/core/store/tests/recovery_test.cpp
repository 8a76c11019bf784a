// Engine loss and restart, the health check, and the permission's repair.

#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::StatusBanner;
using engine_link::testing::running;
using engine_link::testing::window;

using Recovery = StoreFixture;

// When the engine was started since a moment, in seconds after it.
struct Since {
    runtime::SteadyTime at;
    // Length of the engine's call log at that moment. Counting from here leaves out earlier
    // starts, such as the one launchRunning brings about.
    std::size_t calls;
};
// Walks the call log from since.calls on and gives each "start" as an offset in virtual time. A
// loss at 9 s followed by a start at 10 s gives 10 when measured from zero, so the list shows both
// how many restarts came and when.
std::vector<double> startTimes(const FakeEngine& engine, Since since) {
    std::vector<double> times;
    for (std::size_t i = since.calls; i < engine.calls.size(); ++i)
        if (engine.calls[i].action == "start")
            times.push_back(std::chrono::duration<double>(engine.calls[i].at - since.at).count());
    return times;
}

TEST_F(Recovery, AKilledEngineIsRestartedHalfASecondLaterAndItsLateFailuresAreIgnored) {
    launchRunning();
    const Since killed{scheduler.now(), engine->calls.size()};
    engine->exit(9);
    // Runs what is due now but stops short of the restart at 0.5 s. The banner, the lost
    // connection and the hidden overlays can only be seen in this gap.
    scheduler.runUntilIdle();
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "The window engine stopped. Restarting\u2026");
    EXPECT_EQ(store->banner()->action, StatusBanner::Action::revealLog);
    EXPECT_FALSE(store->live().connected());
    EXPECT_EQ(overlays->hides, 1);
    advance(600ms);
    EXPECT_EQ(startTimes(*engine, killed), std::vector<double>{0.5});
    EXPECT_TRUE(store->live().running());
    EXPECT_FALSE(store->banner()) << "the restart clears the banner";
    // The monitor's failed polls of the old session arrive late: nothing more happens.
    run(store->engineLost("late", 1));
    // The one shutdown belongs to the loss above. A second would mean that the late report was
    // taken for a loss of the new session.
    EXPECT_EQ(engine->shutdowns, 1);
}

TEST_F(Recovery, SixQuickLossesAreRestartedWithGrowingDelaysThenGivenUp) {
    launchRunning();
    const Since first{scheduler.now(), engine->calls.size()};
    for (int loss = 0; loss < 6; ++loss) {
        // The losses fall at 0, 9, 18, 27, 36 and 45 s. The step of 9 s has to stay above the
        // longest delay, 8 s, or the next exit would come before the engine is up again.
        engine->exit(1);
        advance(9s);  // each restart comes within 8 s, under 30 s after the previous start
    }
    const auto starts = startTimes(*engine, first);
    ASSERT_EQ(starts.size(), 5u);
    // Each entry is the time of the loss plus a delay that doubles: 0.5, 1, 2, 4 and 8 s. The
    // sixth loss, at 45 s, gets no start, hence five entries for six losses.
    const double expected[] = {0.5, 9 + 1, 18 + 2, 27 + 4, 36 + 8};
    for (std::size_t i = 0; i < starts.size(); ++i) EXPECT_DOUBLE_EQ(starts[i], expected[i]);
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->severity, StatusBanner::Severity::error);
    EXPECT_EQ(store->banner()->message,
              "The window engine keeps stopping. Your windows were restored. The window engine stopped (status 1).");
    EXPECT_EQ(store->banner()->action, StatusBanner::Action::restartEngine);
    // Giving up also clears the wish to run, so a start after this has to be asked for, as the
    // banner's action does next.
    EXPECT_FALSE(store->wantsRunning());

    // The banner's action starts management afresh.
    store->performBannerAction(*store->banner());
    scheduler.runUntilIdle();
    EXPECT_TRUE(store->live().running());
    EXPECT_FALSE(store->banner());
}

TEST_F(Recovery, ALossLongAfterTheLastStartBeginsAFreshSeries) {
    launchRunning();
    engine->exit(1);
    advance(1s);  // restarted after 0.5 s
    engine->exit(1);
    advance(2s);  // after 1 s
    // The second restart came 2 s after the first loss, and by now 43 s have passed, so the engine
    // has been up for 41 s. Without a new series the next delay would be 2 s instead of 0.5 s.
    advance(40s);
    const Since stable{scheduler.now(), engine->calls.size()};
    engine->exit(1);
    advance(1s);
    EXPECT_EQ(startTimes(*engine, stable), std::vector<double>{0.5});
}

TEST_F(Recovery, ARestartThatCannotRunNowIsNotLost) {
    launchRunning();
    // Another operation is running when the restart is due: it runs after it.
    store->updateConfiguration([this] {
        auto c = store->settings().configuration;
        c.gap = 16;
        return c;
    }());
    engine->exit(1);
    scheduler.runUntilIdle();
    store->performRepairAction();  // an enable that occupies the store for a moment
    // The 2 s answer keeps the enable busy from before the 0.5 s mark, when the restart is due,
    // until well after it. The check at 100 ms confirms that the store is occupied before the two
    // meet.
    engine->script["start"] = {Scripted::answers(running({window(1)}), 2s)};
    advance(100ms);
    ASSERT_GE(store->busyOperations(), 1);
    advance(3s);
    EXPECT_TRUE(store->live().running());

    // Not trusted when the restart is due: management comes back with trust.
    engine->script.erase("start");
    engine->exit(1);
    // Trust goes within the half second between the loss and its restart, so the restart finds no
    // permission when its time comes. It must then leave enableWhenTrusted set, or granting trust
    // would bring nothing back.
    trusted = false;
    advance(1s);
    EXPECT_FALSE(store->live().connected());
    EXPECT_TRUE(store->enableWhenTrusted());
    trusted = true;
    advance(3s);
    EXPECT_TRUE(store->live().running());
}

TEST_F(Recovery, ARestartThatFailsCountsAsTheNextLoss) {
    launchRunning();
    // The scripted answers are used in order. The start at 0.5 s times out and counts as the
    // second loss, whose delay is 1 s, so the next start comes at 1.5 s and succeeds.
    engine->script["start"] = {Scripted::fails(EngineFailure::timedOut()), Scripted::answers(running({window(2)}))};
    const Since lost{scheduler.now(), engine->calls.size()};
    engine->exit(1);
    advance(3s);
    EXPECT_EQ(startTimes(*engine, lost), (std::vector<double>{0.5, 1.5}));
    EXPECT_TRUE(store->live().running());
}

TEST_F(Recovery, RevokedTrustRestoresTheWindowsAndTrustGrantedAgainBringsManagementBack) {
    launchRunning();
    trusted = false;
    // Nothing tells the store that trust is gone. The health check has to notice it within these 3
    // s and send a single restore.
    advance(3s);
    EXPECT_EQ(engine->count("restore"), 1u);
    ASSERT_TRUE(store->banner());
    EXPECT_EQ(store->banner()->message, "Accessibility access was removed. Grant access to enable Korvix again.");
    EXPECT_EQ(store->banner()->action, StatusBanner::Action::openAccessibility);
    EXPECT_TRUE(store->enableWhenTrusted());
    trusted = true;
    advance(700ms);
    EXPECT_TRUE(store->live().running());
    EXPECT_FALSE(store->banner());
}

TEST_F(Recovery, ResetPermissionRunsTheToolAndReportsWhatCameOfIt) {
    launchRunning();
    engine->exit(77);
    scheduler.runUntilIdle();
    // Exit status 77 and the denied start together bring the refusals to 2, the count at which
    // this test finds the repair action offering a reset.
    engine->script["start"] = {Scripted::fails(EngineFailure::permissionDenied())};
    run(store->enable(true));
    ASSERT_EQ(store->repairActionTitle(), "Reset Permission");

    // One result for each run: a tool that ends with status 1, a tool that cannot be launched, and
    // a success. The loop uses up the first two, which must look the same to the user, and the
    // reset after it gets the third.
    toolResults = {ToolResult(1), ToolResult(korvix::fail(process::LaunchFailure{"no such file"})), ToolResult(0)};
    for (int attempt = 0; attempt < 2; ++attempt) {
        store->performRepairAction();
        scheduler.runUntilIdle();
        ASSERT_TRUE(store->banner());
        EXPECT_EQ(store->banner()->message,
                  "Could not reset the permission. Remove Korvix from the Accessibility list in System Settings, "
                  "then add it again.");
        EXPECT_EQ(store->trust().refusals, 2) << "a failed reset changes nothing";
    }
    trusted = false;  // macOS dropped the entry
    store->performRepairAction();
    scheduler.runUntilIdle();
    EXPECT_EQ(toolRuns.back(), (std::vector<std::string>{"/usr/bin/tccutil", "reset", "Accessibility", "com.korvix.mac"}));
    // Only the successful run clears the count. Trust is still missing then, so the store prompts
    // and waits for it with enableWhenTrusted.
    EXPECT_EQ(store->trust().refusals, 0);
    EXPECT_FALSE(store->trust().hostTrusted);
    EXPECT_FALSE(store->banner());
    EXPECT_GE(prompts, 1);
    EXPECT_TRUE(store->enableWhenTrusted());
}

TEST_F(Recovery, SleepRestsTheHealthLoopAndWakeStartsItOnce) {
    launchRunning();
    notifications->post(SystemNotification::willSleep);
    // With trust gone during sleep, a health check in the next 10 s would send a restore. The
    // count of zero therefore shows that the loop rests.
    trusted = false;
    advance(10s);
    EXPECT_EQ(engine->count("restore"), 0u) << "no health check while asleep";
    notifications->post(SystemNotification::didWake);
    // Waking can bring both notifications. Each may start the health loop, but the second must not
    // add another one beside the first.
    notifications->post(SystemNotification::sessionDidBecomeActive);
    advance(3s);
    EXPECT_EQ(engine->count("restore"), 1u) << "one health loop checks after wake";
}

}  // namespace
}  // namespace korvix_app::store::testing
