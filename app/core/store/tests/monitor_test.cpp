// The state monitor and the one way state documents enter the store.

#include "app/core/store/tests/store_fixture.h"

namespace korvix_app::store::testing {
namespace {

using engine_link::testing::running;
using engine_link::testing::window;
using engine_link::testing::withRevision;

using Monitor = StoreFixture;

// Gives the times in the order of the calls, relative to the given moment. Calls made before that
// moment are not left out but come as negative times, which does no harm where only the distances
// between calls are compared.
std::vector<runtime::Duration> timesOf(const FakeEngine& engine, std::string_view action, runtime::SteadyTime from) {
    std::vector<runtime::Duration> times;
    for (const auto& call : engine.calls)
        if (call.action == action) times.push_back(call.at - from);
    return times;
}

TEST_F(Monitor, LongPollsWithTheRevisionAndAppliesEachNewDocument) {
    launchRunning();
    advance(100ms);
    ASSERT_EQ(engine->calls.back().action, "wait-status");
    // The poll carries the last revision seen, which lets the engine hold the request until it has
    // something newer.
    EXPECT_EQ(engine->calls.back().args.find("revision")->as_double(), static_cast<double>(engine->revision));
    engine->change(running({window(1), window(2, "Notes", "com.notes", true)}));
    advance(100ms);
    EXPECT_EQ(store->live().state()->windows.size(), 2u);
    EXPECT_EQ(store->live().windowTarget()->id, 2);
    // An idle engine costs one request per long poll.
    const auto before = engine->count("wait-status");
    advance(16s);
    EXPECT_EQ(engine->count("wait-status") - before, 2u);
}

TEST_F(Monitor, AnEngineWithoutTheLongPollIsPolledAtTheAdaptivePace) {
    engine->script["wait-status"] = {Scripted::fails(EngineFailure::rejected("Unknown action: wait-status"))};
    launchRunning();
    advance(100ms);
    const auto start = scheduler.now();
    advance(20s);
    // Within 2 s of the last change every 0.25 s, then every second up to
    // 15 s, then every 2 s; the refusal counted as no failure.
    const auto polls = timesOf(*engine, "status", start);
    // About 8 polls fall in the first 2 s, 13 more up to 15 s and 2 or so after that, roughly 23
    // in 20 s. The assertion also protects the indexing below.
    ASSERT_GE(polls.size(), 20u);
    // One refusal is enough: after an unknown action the monitor keeps to plain status requests
    // and does not try the long poll again.
    EXPECT_EQ(engine->count("wait-status"), 1u);
    EXPECT_EQ(polls[1] - polls[0], 250ms);
    EXPECT_EQ(polls[polls.size() - 1] - polls[polls.size() - 2], 2s);
    EXPECT_EQ(store->sessions().current(), 1) << "no loss";
    EXPECT_EQ(engine->shutdowns, 0);
}

TEST_F(Monitor, WithoutAStateItWaitsLongerEachTimeAndSendsNothing) {
    makeStore();
    // The engine itself runs, so the silence below comes from the store having no state and not
    // from a missing engine.
    engine->running = true;
    store->startMonitor();
    advance(9500ms);
    EXPECT_TRUE(engine->calls.empty());
    store->apply(withRevision(running({window(1)}), 7));
    // That makes 11.9 s in all, just before the check at 12 s; the next 200 ms pass it. The state
    // applied at 9.5 s does not wake the monitor early, it is found at the next check.
    advance(2400ms);
    EXPECT_TRUE(engine->calls.empty()) << "checks at 1, 3, 7 and 12 s";
    advance(200ms);
    EXPECT_EQ(engine->actions(), std::vector<std::string>{"wait-status"});
}

TEST_F(Monitor, ABusyEngineIsNoLostOneAndNoOtherVersion) {
    launchRunning();
    // This is a rejection like the one for an unknown action, but its text means something else:
    // the monitor must stay with the long poll and neither fall back to status nor count a
    // failure.
    engine->script["wait-status"] = {Scripted::fails(EngineFailure::rejected("Too many open connections"))};
    advance(10s);
    EXPECT_GE(engine->count("wait-status"), 3u) << "asked again";
    EXPECT_EQ(engine->shutdowns, 0);
    EXPECT_EQ(store->sessions().current(), 1);
    EXPECT_FALSE(store->fatalMessage());
    engine->script["wait-status"] = {Scripted::answers(withRevision(running({window(1), window(2)}), 2))};
    advance(2s);
    EXPECT_EQ(store->live().state()->windows.size(), 2u);
}

TEST_F(Monitor, ThreeFailedPollsInARowAreALossTwoAreNot) {
    launchRunning();
    const auto timedOut = Scripted::fails(EngineFailure::timedOut());
    // The answer after two timeouts starts the count again, so failures spread over time do not
    // add up to a loss.
    engine->script["wait-status"] = {timedOut, timedOut, Scripted::answers(withRevision(running({window(1)}), 1))};
    advance(5s);
    EXPECT_EQ(engine->shutdowns, 0);
    EXPECT_EQ(store->sessions().current(), 1);

    // The last answer takes 100 s, which keeps the poll after the restart waiting for the rest of
    // the test. No further poll can then blur the count of losses.
    engine->script["wait-status"] = {timedOut, timedOut, timedOut, Scripted::answers(running({window(1)}), 100s)};
    advance(5s);
    EXPECT_EQ(engine->shutdowns, 1) << "exactly one loss";
    EXPECT_EQ(store->restartPolicy().attempts(), 1);
    // One start belongs to the launch and one to the restart.
    EXPECT_EQ(engine->count("start"), 2u) << "restarted";
}

TEST_F(Monitor, AnIncompatibleEngineIsReportedNotLost) {
    launchRunning();
    engine->script["wait-status"] = {Scripted::fails(EngineFailure::incompatible())};
    advance(10s);
    // An engine that answers in a form the store cannot read is still alive, so it is neither shut
    // down nor restarted; the user gets a message instead.
    EXPECT_EQ(engine->shutdowns, 0);
    EXPECT_EQ(store->fatalMessage(), EngineFailure::incompatible().errorDescription());
    EXPECT_LE(engine->count("wait-status"), 6u) << "a reply that cannot be read is not asked for in a loop";
}

TEST_F(Monitor, AnEarlyUnchangedLongPollAnswerDoesNotSpin) {
    // The engine answers at once with the revision it was given.
    engine->script["wait-status"] = {Scripted::answers(withRevision(running({window(1)}), 2))};
    launchRunning();
    // Once revision 2 is in the store, each further answer brings nothing new. The upper limit
    // below shows that the monitor paces itself, the lower one that it goes on asking.
    ASSERT_EQ(store->live().state()->revision, 2);
    advance(2s);
    EXPECT_LE(engine->count("wait-status"), 10u);
    EXPECT_GE(engine->count("wait-status"), 2u);
}

TEST_F(Monitor, AnOlderDocumentChangesNothing) {
    launchRunning(withRevision(running({window(1)}), 1));
    store->apply(withRevision(running({window(1), window(2)}), 50));
    // The overlays are counted as well, because a dropped document must not even cause a redraw.
    const int updates = overlays->updates;
    store->apply(withRevision(running({window(3)}), 49));
    EXPECT_EQ(store->live().state()->revision, 50);
    EXPECT_EQ(overlays->updates, updates);
    // A document without a revision is not held back.
    store->apply(running({window(4)}));
    EXPECT_EQ(store->live().state()->windows.front().id, 4);
}

TEST_F(Monitor, ANewEnginesLowRevisionsAreTaken) {
    launchRunning();
    // The store now remembers revision 500. Were that kept for the next engine, its revision 1
    // would look older and be dropped.
    store->apply(withRevision(running({window(1)}), 500));
    run(store->pauseAndRestore());
    engine->revision = 0;  // a new engine process counts from the start
    engine->script["start"] = {Scripted::answers(withRevision(running({window(8)}), 1))};
    run(store->enable(false));
    EXPECT_EQ(store->live().state()->windows.front().id, 8);
    advance(100ms);
    // The long poll has to start from the new engine's count as well, so it asks with 1 and not
    // with 500.
    EXPECT_EQ(engine->calls.back().args.find("revision")->as_double(), 1);
}

TEST_F(Monitor, PauseResumeAndDirectionNotices) {
    launchRunning(withRevision(running({window(1)}), 1));
    auto paused = withRevision(running({window(1)}), 2);
    paused.paused = true;
    store->apply(paused);
    // The revisions rise from 1 to 8 through this test, since a document older than the last one
    // would be ignored and its change never seen.
    store->apply(withRevision(running({window(1)}), 3));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Paused>(), 1u);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Resumed>(), 1u);

    auto stopped = withRevision(running({window(1)}), 4);
    stopped.running = false;
    store->apply(stopped);
    auto stoppedPaused = withRevision(stopped, 5);
    stoppedPaused.paused = true;
    store->apply(stoppedPaused);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Paused>(), 1u) << "not while the engine is not running";

    store->apply(withRevision(running({window(1)}), 6));
    auto vertical = withRevision(running({window(1)}), 7);
    vertical.axis = "vertical";
    applicationActive = true;  // changed in the settings window
    store->apply(vertical);
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Direction>(), 0u);
    applicationActive = false;  // changed by a key binding elsewhere
    // The direction changes back to horizontal, this time with another application active, so
    // exactly one announcement is due and it names the new direction.
    store->apply(withRevision(running({window(1)}), 8));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Direction>(), 1u);
    EXPECT_FALSE(std::get<notices::ChangeHUDEvent::Direction>(notices->shown.back().kind).vertical);
}

TEST_F(Monitor, EngineNoticesOnceEachAndNoneHeldWhenConnecting) {
    // The text is the same each time, so only the serial tells a new notice from one already seen.
    auto withNotice = [](std::int64_t revision, std::int64_t serial) {
        auto s = withRevision(running({window(1)}), revision);
        s.notice = engine_link::EngineNotice{"nothing-to-stack", serial};
        return s;
    };
    launchRunning(withNotice(1, 5));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Notice>(), 0u) << "the first state after connecting only records";
    store->apply(withNotice(2, 5));
    // Serial 5 was recorded on connecting and its repeat says nothing. 6 is new and shown, and the
    // repeat of 6 in the next document is not.
    store->apply(withNotice(3, 6));
    store->apply(withNotice(4, 6));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Notice>(), 1u);

    // Losing the state ends the connection. The next document counts as a first one again, so
    // serial 7 is only recorded although it was never shown.
    store->apply(std::nullopt);
    store->apply(withNotice(5, 7));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Notice>(), 1u) << "connecting again";
    store->apply(withNotice(6, 8));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Notice>(), 2u);

    store->updateSettings([](settings::PersistedSettings& s) { s.showChangeHUD = false; });
    store->apply(withNotice(7, 9));
    EXPECT_EQ(shown<notices::ChangeHUDEvent::Notice>(), 2u) << "change notices switched off";
}

}  // namespace
}  // namespace korvix_app::store::testing
