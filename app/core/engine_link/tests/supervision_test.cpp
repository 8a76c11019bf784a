/*
 * Checks the rules for restarting a failed engine, polling it and sorting its errors. The cases
 * never wait: time is passed in as t0 plus some seconds, so boundaries are hit exactly. The
 * policy, the sessions and the trackers keep state between calls, so the lines of their cases form
 * a sequence and cannot be reordered. The polling interval and the error sorting depend on their
 * arguments alone.
 */
#include "app/core/engine_link/supervision.h"

#include <gtest/gtest.h>

namespace korvix_app::engine_link {
namespace {

using runtime::seconds;
const runtime::SteadyTime t0{};

// Reduces a decision to one comparable value: the delay of a restart, or the largest duration,
// named giveUp below, for any other decision.
runtime::Duration restartDelay(const RestartPolicy::Decision& decision) {
    if (const auto* restart = std::get_if<RestartPolicy::Restart>(&decision)) return restart->after;
    return runtime::Duration::max();
}
constexpr auto giveUp = runtime::Duration::max();

TEST(RestartPolicy, FiveRestartsWithGrowingDelaysThenGivesUpUntilReset) {
    RestartPolicy policy(seconds(30));
    // The delays double from 0.5 to 8 seconds. All failures fall at the same moment with no start
    // between them, so only their number counts.
    for (double delay : {0.5, 1.0, 2.0, 4.0, 8.0}) EXPECT_EQ(restartDelay(policy.engineFailed(t0)), seconds(delay));
    EXPECT_EQ(restartDelay(policy.engineFailed(t0)), giveUp);
    EXPECT_EQ(restartDelay(policy.engineFailed(t0)), giveUp);
    policy.reset();
    EXPECT_EQ(restartDelay(policy.engineFailed(t0)), seconds(0.5));
}

TEST(RestartPolicy, ThirtySecondsOfStableRunningBeginAFreshSeries) {
    RestartPolicy policy(seconds(30));
    // These two failures use up the delays of 0.5 and 1 second, so the next in the series is 2.
    policy.engineFailed(t0);
    policy.engineFailed(t0);
    policy.didStart(t0);
    EXPECT_EQ(restartDelay(policy.engineFailed(t0 + seconds(29.9))), seconds(2)) << "the series goes on";
    policy.didStart(t0);
    // The limit is inclusive: exactly 30 seconds after the start the series begins again at 0.5.
    EXPECT_EQ(restartDelay(policy.engineFailed(t0 + seconds(30))), seconds(0.5));
    // Each failure clears the start time: two failures without a start both count.
    EXPECT_EQ(restartDelay(policy.engineFailed(t0 + seconds(100))), seconds(1));
}

TEST(PollFailureTracker, TheThirdFailureInARowIsALoss) {
    PollFailureTracker failures;
    EXPECT_FALSE(failures.recordFailure());
    EXPECT_FALSE(failures.recordFailure());
    // The success clears the two failures before it, so three more are needed for a loss.
    failures.recordSuccess();
    EXPECT_FALSE(failures.recordFailure());
    EXPECT_FALSE(failures.recordFailure());
    EXPECT_TRUE(failures.recordFailure());
}

TEST(EngineSessions, ALossIsClaimedOnceAndOnlyForTheCurrentSession) {
    EngineSessions sessions;
    EXPECT_EQ(sessions.begin(), 1);
    // Session numbers begin at 1, so 0 was never current.
    EXPECT_FALSE(sessions.claimLoss(0));
    EXPECT_TRUE(sessions.claimLoss(1));
    EXPECT_FALSE(sessions.claimLoss(1));
    EXPECT_EQ(sessions.begin(), 2);
    // A late report about session 1 is refused and leaves the claim for session 2 untouched.
    EXPECT_FALSE(sessions.claimLoss(1));
    EXPECT_TRUE(sessions.claimLoss(2));
}

TEST(AdaptivePolling, IntervalsAtTheirBoundaries) {
    struct Case {
        double since;
        bool running;
        double interval;
    };
    // Each boundary belongs to the slower side: at 2 seconds the interval is already 1, at 15
    // already 2. An engine that is not running is polled every 2 seconds however recent the
    // change.
    for (const auto& c : {Case{0, true, 0.25}, Case{1.99, true, 0.25}, Case{2, true, 1}, Case{14.99, true, 1},
                          Case{15, true, 2}, Case{0, false, 2}, Case{100, false, 2}})
        EXPECT_EQ(AdaptivePolling::interval(seconds(c.since), c.running), seconds(c.interval)) << c.since;
}

TEST(RevisionTracker, RecordsNewerRevisionsAndSwitchesTheLongPollOnAndOff) {
    RevisionTracker revisions;
    EXPECT_TRUE(revisions.accepts(1));
    EXPECT_FALSE(revisions.supportsLongPoll());
    EXPECT_GT(revisions.sinceChange(t0), seconds(3600)) << "a fresh tracker changed in the distant past";
    EXPECT_FALSE(revisions.observe(std::nullopt, t0));

    EXPECT_TRUE(revisions.observe(5, t0 + seconds(1)));
    EXPECT_TRUE(revisions.supportsLongPoll());
    // Equal and older revisions are not news and do not move the time of the last change, so at
    // second 3 the change of second 1 is 2 seconds old.
    EXPECT_FALSE(revisions.observe(5, t0 + seconds(2)));
    EXPECT_FALSE(revisions.observe(4, t0 + seconds(2)));
    EXPECT_FALSE(revisions.accepts(4));
    // accepts() is less strict than observe(): it takes an equal revision or none at all and
    // refuses only an older one.
    EXPECT_TRUE(revisions.accepts(5));
    EXPECT_TRUE(revisions.accepts(std::nullopt));
    EXPECT_EQ(revisions.sinceChange(t0 + seconds(3)), seconds(2));

    // Losing the revision after having had one counts as a change and turns the long poll off.
    EXPECT_TRUE(revisions.observe(std::nullopt, t0 + seconds(4)));
    EXPECT_FALSE(revisions.supportsLongPoll());
    EXPECT_TRUE(revisions.observe(6, t0 + seconds(5)));
    // Turns the long poll off even though a revision is known.
    revisions.longPollRejected();
    EXPECT_FALSE(revisions.supportsLongPoll());
}

TEST(RevisionTracker, UnknownActionMessages) {
    // The accepted messages have "action" together with "unknown" or "unsupported", in any letter
    // case and order. "unknown window" has just one of the two parts.
    EXPECT_TRUE(RevisionTracker::isUnknownAction("Unknown action: wait-status"));
    EXPECT_TRUE(RevisionTracker::isUnknownAction("ACTION is UNKNOWN"));
    EXPECT_TRUE(RevisionTracker::isUnknownAction("Unsupported Action"));
    EXPECT_FALSE(RevisionTracker::isUnknownAction("unknown window"));
    EXPECT_FALSE(RevisionTracker::isUnknownAction("No focused window"));
}

TEST(ErrorTriage, OnlyAMissingEngineAndAnIncompatibleOneAreUnrecoverable) {
    EXPECT_FALSE(ErrorTriage::isRecoverable(EngineFailure::unavailable()));
    EXPECT_FALSE(ErrorTriage::isRecoverable(EngineFailure::incompatible()));
    for (const auto& failure : {EngineFailure::rejected("no"), EngineFailure::notRunning(), EngineFailure::timedOut(),
                                EngineFailure::permissionDenied()})
        EXPECT_TRUE(ErrorTriage::isRecoverable(failure));
    // An error that is no engine failure at all also counts as recoverable.
    EXPECT_TRUE(ErrorTriage::isRecoverable(EngineError::system("disk full")));
}

}  // namespace
}  // namespace korvix_app::engine_link
