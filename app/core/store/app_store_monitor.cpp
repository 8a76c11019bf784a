// The state monitor: the loop that keeps the engine's state document current
// (long polling with the revision, or polling at the adaptive pace for engines
// without it), the one way a new document enters the store, and the change
// notices drawn from consecutive documents.

#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using engine_link::EngineFailure;
using logging::Log;

namespace {

constexpr std::int64_t longPollMilliseconds = 8000;
// A long poll answered sooner than this without a newer document did not wait.
constexpr runtime::Duration earlyAnswer = std::chrono::milliseconds(longPollMilliseconds / 2);

}  // namespace

void AppStore::startMonitor() {
    if (quitting_) return;
    runtime::replace(monitor_, runtime::spawn(executor(), monitorLoop(weak_from_this())));
}

runtime::Task<void> AppStore::monitorLoop(std::weak_ptr<AppStore> weak) {
    runtime::Duration backoff = runtime::seconds(1);
    for (;;) {
        auto store = weak.lock();
        if (!store || store->quitting_) co_return;
        if (!store->live_.state()) {
            // Lost, refused or not started: wait for a start to bring a state.
            store.reset();
            co_await runtime::sleepFor(backoff);
            backoff = std::min(backoff * 2, runtime::Duration(runtime::seconds(5)));
            continue;
        }
        if (store->busyOperations_ > 0) {
            store.reset();
            co_await runtime::sleepFor(runtime::seconds(0.1));
            continue;
        }
        co_await store->pollEngineState();
        backoff = runtime::seconds(1);
    }
}

runtime::Task<engine_link::StateResult> AppStore::nextState() {
    if (revisions_.revision() && revisions_.longPollWorks())
        co_return co_await engine_->waitStatus(*revisions_.revision(), longPollMilliseconds);
    co_await runtime::sleepFor(engine_link::AdaptivePolling::interval(revisions_.sinceChange(now()), live_.running()));
    co_return co_await engine_->request("status", {}, 2);
}

runtime::Task<void> AppStore::pollEngineState() {
    const runtime::SteadyTime asked = now();
    const std::optional<std::int64_t> askedRevision =
        revisions_.longPollWorks() ? revisions_.revision() : std::optional<std::int64_t>();
    auto next = co_await nextState();
    if (next) {
        if (quitting_ || busyOperations_ >= 1) co_return;  // the operation applies its own result
        failures_.recordSuccess();
        const bool newer = *next && (*next)->revision && askedRevision && *(*next)->revision > *askedRevision;
        apply(std::move(*next));
        // An engine that answers the long poll at once with nothing new would
        // have the monitor ask again at once, without end.
        if (askedRevision && !newer && now() - asked < earlyAnswer)
            co_await runtime::sleepFor(
                engine_link::AdaptivePolling::interval(revisions_.sinceChange(now()), live_.running()));
        co_return;
    }
    const engine_link::EngineError& error = next.error();
    if (error.isCancelled()) co_return;
    const EngineFailure* failure = error.failure();
    if (failure && failure->kind() == EngineFailure::Kind::rejected &&
        engine_link::RevisionTracker::isUnknownAction(failure->sentence())) {
        revisions_.longPollRejected();
        co_return;
    }
    if (failure && failure->isBusy()) {
        // It answered: a busy engine is no lost one.
        co_await runtime::sleepFor(runtime::seconds(1));
        co_return;
    }
    if (failure && failure->kind() == EngineFailure::Kind::incompatible) {
        // An engine this application cannot read is no lost engine: restarting
        // it would only restore the windows again and again.
        report(error);
        co_await runtime::sleepFor(runtime::seconds(2));
        co_return;
    }
    if (!failures_.recordFailure()) {
        co_await runtime::sleepFor(runtime::seconds(0.6));
        co_return;
    }
    co_await engineLost(error.errorDescription(), sessions_.current());
}

void AppStore::apply(std::optional<engine_link::EngineState> state) {
    if (state && state->revision && revisions_.revision() && *state->revision < *revisions_.revision())
        return;  // a late answer overtaken by a newer one
    const tutorial::TutorialObservation previousObservation = live_.observation();
    if (state) revisions_.observe(state->revision, now());
    std::optional<engine_link::EngineState> previous;
    const bool changed = live_.set(std::move(state), &previous);
    const engine_link::EngineState* current = live_.state() ? &*live_.state() : nullptr;

    reconcileDockEdge(false);
    if (auto code = noticeTracker_.fresh(current)) announceChange(notices::ChangeHUDEvent::Notice{*code});
    noteLastDesk(current, false);
    if (changed) {
        announceChanges(previous ? &*previous : nullptr, current);
        foldBackAfterTimeOut();
    }
    const auto& observation = live_.observation();
    if (observation != previousObservation && (observation.focusedWindowID != previousObservation.focusedWindowID ||
                                               observation.order != previousObservation.order))
        lastNavigation_ = now();
    refreshOverlays();
    advanceTutorial();
}

void AppStore::announceChanges(const engine_link::EngineState* old, const engine_link::EngineState* current) {
    if (old == nullptr || current == nullptr || !old->running || !current->running) return;
    if (old->paused != current->paused) {
        if (current->paused)
            announceChange(notices::ChangeHUDEvent::Paused{});
        else
            announceChange(notices::ChangeHUDEvent::Resumed{});
        return;
    }
    // A change made in the application's own windows needs no notice.
    if (old->axis != current->axis && !environment_.isApplicationActive()) {
        announceChange(notices::ChangeHUDEvent::Direction{current->axis == "vertical"});
        return;
    }
    announceWorkspaceChange(old, current);
}

}  // namespace korvix_app::store
