#pragma once
// The decisions behind supervising the engine, as plain values that take the
// time as an argument: when to restart a lost engine and when to give up, when
// failed polls mean the engine is lost, which loss report counts, how often to
// poll an engine without the long poll, which state documents are new, and
// which errors the user can recover from.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "app/core/engine_link/engine_error.h"
#include "app/core/runtime/clock.h"

namespace korvix_app::engine_link {

class RestartPolicy {
public:
    struct Restart {
        runtime::Duration after{};
        friend bool operator==(const Restart&, const Restart&) = default;
    };
    struct GiveUp {
        friend bool operator==(GiveUp, GiveUp) { return true; }
    };
    using Decision = std::variant<Restart, GiveUp>;

    // The restart delays of one series, in seconds.
    static constexpr double delays[] = {0.5, 1, 2, 4, 8};

    explicit RestartPolicy(runtime::Duration stableAfter) : stableAfter_(stableAfter) {}

    // A failure this long after the last start begins a new series; the first
    // five failures of a series are retried after the delays, the sixth gives up.
    Decision engineFailed(runtime::SteadyTime now);
    void didStart(runtime::SteadyTime now) { lastStart_ = now; }
    void reset() {
        attempts_ = 0;
        lastStart_.reset();
    }
    int attempts() const { return attempts_; }

    friend bool operator==(const RestartPolicy&, const RestartPolicy&) = default;

private:
    runtime::Duration stableAfter_;
    int attempts_ = 0;
    std::optional<runtime::SteadyTime> lastStart_;
};

struct PollFailureTracker {
    int tolerance = 3;
    int consecutiveFailures = 0;

    // True once the failures in a row reach the tolerance: the engine is lost.
    bool recordFailure() { return ++consecutiveFailures >= tolerance; }
    void recordSuccess() { consecutiveFailures = 0; }

    friend bool operator==(const PollFailureTracker&, const PollFailureTracker&) = default;
};

// One session per start of the engine; the loss of a session is handled once.
class EngineSessions {
public:
    int begin() { return ++current_; }
    int current() const { return current_; }
    // True, once, for a report about the current session.
    bool claimLoss(int session) {
        if (session != current_ || session == handled_) return false;
        handled_ = session;
        return true;
    }
    friend bool operator==(const EngineSessions&, const EngineSessions&) = default;

private:
    int current_ = 0;
    int handled_ = -1;
};

struct AdaptivePolling {
    // 2 s while management is not running; else 0.25 s within 2 s of the last
    // change, 1 s within 15 s, 2 s after that.
    static runtime::Duration interval(runtime::Duration sinceChange, bool running);
};

// The newest state revision seen, when it changed, and whether the engine
// answers the long poll.
class RevisionTracker {
public:
    bool accepts(std::optional<std::int64_t> revision) const {
        return !revision || !revision_ || *revision >= *revision_;
    }
    // True when the revision changed (also between none and a value).
    bool observe(std::optional<std::int64_t> revision, runtime::SteadyTime now);
    std::optional<std::int64_t> revision() const { return revision_; }
    bool supportsLongPoll() const { return revision_ && longPollWorks_; }
    bool longPollWorks() const { return longPollWorks_; }
    void longPollRejected() { longPollWorks_ = false; }
    // Very long for a tracker that never saw a change.
    runtime::Duration sinceChange(runtime::SteadyTime now) const;

    // The engine's refusal of an action it does not know.
    static bool isUnknownAction(std::string_view message);

    friend bool operator==(const RevisionTracker&, const RevisionTracker&) = default;

private:
    std::optional<std::int64_t> revision_;
    std::optional<runtime::SteadyTime> changedAt_;  // none: the distant past
    bool longPollWorks_ = true;
};

struct ErrorTriage {
    // Everything but a missing engine program and an engine this application
    // cannot talk to.
    static bool isRecoverable(const EngineError& error);
};

}  // namespace korvix_app::engine_link
