/*
 * Works out restarts, polling intervals, new state revisions and recoverable errors from stored
 * values and the time passed in; no clock is read here. The restart count depends on a start being
 * recorded between failures, and the polling interval on the time since the tracker last saw a
 * change.
 */
#include "app/core/engine_link/supervision.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace korvix_app::engine_link {

RestartPolicy::Decision RestartPolicy::engineFailed(runtime::SteadyTime now) {
    // Failing clears the recorded start, so failures with no new start between them stay in one
    // series.
    if (lastStart_ && now - *lastStart_ >= stableAfter_) attempts_ = 0;
    lastStart_.reset();
    if (attempts_ >= static_cast<int>(std::size(delays))) return GiveUp{};
    return Restart{runtime::seconds(delays[attempts_++])};
}

runtime::Duration AdaptivePolling::interval(runtime::Duration sinceChange, bool running) {
    if (!running) return runtime::seconds(2);
    if (sinceChange < runtime::seconds(2)) return runtime::seconds(0.25);
    if (sinceChange < runtime::seconds(15)) return runtime::seconds(1);
    return runtime::seconds(2);
}

bool RevisionTracker::observe(std::optional<std::int64_t> revision, runtime::SteadyTime now) {
    if (revision) {
        // An equal revision is no change either: after 7, both 7 and 6 give false and leave the
        // change time alone.
        if (revision_ && *revision <= *revision_) return false;
    } else if (!revision_) {
        return false;
    }
    // Storing none forgets the old number, so the next revision counts as new even when it is
    // lower.
    revision_ = revision;
    changedAt_ = now;
    return true;
}

runtime::Duration RevisionTracker::sinceChange(runtime::SteadyTime now) const {
    if (!changedAt_) return std::chrono::hours(24 * 365);
    return now - *changedAt_;
}

bool RevisionTracker::isUnknownAction(std::string_view message) {
    std::string lower(message);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const auto has = [&](std::string_view word) { return lower.find(word) != std::string::npos; };
    return (has("unknown") && has("action")) || has("unsupported action");
}

bool ErrorTriage::isRecoverable(const EngineError& error) {
    const EngineFailure* failure = error.failure();
    if (failure == nullptr) return true;
    return failure->kind() != EngineFailure::Kind::unavailable && failure->kind() != EngineFailure::Kind::incompatible;
}

}  // namespace korvix_app::engine_link
