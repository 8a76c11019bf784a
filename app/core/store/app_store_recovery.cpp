// When the engine goes away or is refused the Accessibility permission: each
// lost session handled once, restarts after growing delays and a give-up, the
// health loop that follows the application's own trust, and the repair of a
// stale permission entry.

#include "app/core/identity/app_identity.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using engine_link::EngineFailure;
using engine_link::StatusBanner;
using localization::L;
using logging::Log;

namespace {

// A restart that finds another operation running tries again this much later.
constexpr double busyRestartRetry = 0.5;

}  // namespace

// Ends one lost session: shuts the engine down, clears what was tied to it, then lets
// restartPolicy_ choose between a delayed restart and giving up. restartEngine calls it too when a
// start fails, so a failed start and a crash pass through the same policy.
runtime::Task<void> AppStore::engineLost(std::string reason, int session) {
    auto self = shared_from_this();
    // Tested before claimLoss, so a report that arrives during a recovery leaves its session
    // unclaimed.
    if (recoveringEngine_ || quitting_) co_return;
    if (!sessions_.claimLoss(session)) {
        Log::engine().info("engine loss already handled for session {}", session);
        co_return;
    }
    // Both guards live in the coroutine frame and so span the shutdown below, during which other
    // work on the executor can run.
    parts::Raised recovering(recoveringEngine_);
    Busy busy(*this);
    // Taken before the first suspension. If the epoch is renewed during the shutdown, as
    // repairAccessibility does, this recovery is outdated and must not touch the newer state.
    const std::uint64_t epoch = managementEpoch.value();
    co_await engine_->shutdown();
    if (!epochsHold(epoch) || quitting_) co_return;

    // Cleared before wantsRunning_ is tested: a loss while management is not wanted still drops
    // the old session's state and only skips the restart.
    clearHeldState();
    failures_ = {};
    revisions_ = {};
    if (!wantsRunning_) co_return;
    const auto decision = restartPolicy_.engineFailed(now());
    if (const auto* restart = std::get_if<engine_link::RestartPolicy::Restart>(&decision)) {
        Log::engine().info("restart decision: restart in {} s",
                           std::chrono::duration<double>(restart->after).count());
        setBanner(StatusBanner::make(StatusBanner::Severity::warning, L("The window engine stopped. Restarting\u2026"),
                                     StatusBanner::Action::revealLog));
        // The wait runs as its own task, so this coroutine can end and release its Busy guard;
        // restartEngine would otherwise find the store busy and put itself off.
        runtime::replace(restartTask_, runtime::spawn(executor(), restartAfter(weak_from_this(), restart->after)));
    } else {
        Log::engine().info("restart decision: give up");
        // With this false a late restartEngine returns at its first test. The banner's button goes
        // through enable instead.
        wantsRunning_ = false;
        setBanner(StatusBanner::make(StatusBanner::Severity::error,
                                     L("The window engine keeps stopping. Your windows were restored.") + " " + reason,
                                     StatusBanner::Action::restartEngine));
    }
}

// Holds only a weak pointer while it sleeps, so a pending restart does not keep the store alive.
// The lock then lasts for the whole of restartEngine.
runtime::Task<void> AppStore::restartAfter(std::weak_ptr<AppStore> weak, runtime::Duration delay) {
    co_await runtime::sleepFor(delay);
    if (auto store = weak.lock()) co_await store->restartEngine();
}

runtime::Task<void> AppStore::restartEngine() {
    auto self = shared_from_this();
    if (quitting_ || !wantsRunning_) co_return;
    // Each retry comes back through restartAfter and runs every test above again, so quitting or a
    // cleared wantsRunning_ ends the chain.
    if (busyOperations_ > 0) {
        // Not now is not never: the restart waits for the operation to end.
        runtime::replace(restartTask_, runtime::spawn(executor(), restartAfter(weak_from_this(),
                                                                               runtime::seconds(busyRestartRetry))));
        // This code may itself be running inside restartTask_, whose slot now belongs to the
        // retry, so it does no further work.
        co_return;
    }
    // Asks the system afresh, because trust_.hostTrusted may lag by one pause of the health loop,
    // up to 3 seconds.
    if (!environment_.isTrusted()) {
        // The health loop switches management on again once trust is back.
        enableWhenTrusted_ = true;
        co_return;
    }
    const std::uint64_t epoch = managementEpoch.value();
    // Must come after the busyOperations_ test, which would otherwise count this very restart.
    Busy busy(*this);
    auto [session, started] = co_await startSession();
    if (started) {
        if (epochsHold(epoch) && !quitting_) {
            engineStarted(std::move(*started));
            Log::engine().info("engine restarted");
        } else {
            // The start succeeded, but the epoch changed or the store began to quit meanwhile.
            // Nobody would adopt this engine, so it is shut down again.
            co_await engine_->shutdown();
        }
        co_return;
    }
    const engine_link::EngineError error = started.error();
    // A cancelled or outdated start says nothing about the engine's health and must not reach the
    // restart policy.
    if (error.isCancelled() || !epochsHold(epoch) || quitting_) co_return;
    // A refusal skips the policy as well: another start after a delay cannot succeed until the
    // permission changes, so the health loop takes over.
    if (const auto* failure = error.failure(); failure && failure->kind() == EngineFailure::Kind::permissionDenied) {
        permissionDenied();
        co_return;
    }
    co_await engineLost(error.errorDescription(), session);
}

void AppStore::startHealthLoop() {
    if (quitting_) return;
    runtime::replace(health_, runtime::spawn(executor(), healthLoop(weak_from_this())));
}

// Polls every 3 seconds, or every 0.7 while the application lacks trust and either enabling waits
// for it or onboarding is unfinished, so a grant is noticed quickly. The first lock ends before
// the sleep, which leaves the store free to go away.
runtime::Task<void> AppStore::healthLoop(std::weak_ptr<AppStore> weak) {
    for (;;) {
        runtime::Duration interval = runtime::seconds(3);
        if (auto store = weak.lock(); store && !store->trust_.hostTrusted &&
                                      (store->enableWhenTrusted_ || !store->settings_.onboarded))
            interval = runtime::seconds(0.7);
        co_await runtime::sleepFor(interval);
        auto store = weak.lock();
        if (!store || store->quitting_) co_return;
        co_await store->healthCheck();
    }
}

runtime::Task<void> AppStore::healthCheck() {
    auto self = shared_from_this();
    if (quitting_) co_return;
    const bool trusted = environment_.isTrusted();
    if (trusted != trust_.hostTrusted) {
        trust_.observeHost(trusted);
        announce(StoreField::trust);
        logging::Log::app().info("Accessibility trust changed: {}", trusted);
    }
    // Trust alone is not enough: readiness() must also report ready, so a permission that macOS
    // grants but the engine was refused does not set off repeated starts.
    if (trusted && enableWhenTrusted_ && settings_.onboarded && !live_.running() && busyOperations_ == 0 &&
        readiness() == Readiness::ready) {
        // Cleared before the await, so the flag stands for one attempt; a failed one is repeated
        // only if something such as permissionDenied raises it again.
        enableWhenTrusted_ = false;
        setBanner(std::nullopt);
        co_await enable(false);
    }
    // Reads the field, not the local value, since trust may have been observed anew while enable
    // was awaited.
    if (!trust_.hostTrusted && live_.running()) {
        co_await pauseAndRestore();
        // Makes the loop poll at the short interval and enable management once trust returns.
        enableWhenTrusted_ = true;
        setBanner(StatusBanner::make(StatusBanner::Severity::warning,
                                     L("Accessibility access was removed. Grant access to enable Korvix again."),
                                     StatusBanner::Action::openAccessibility));
    }
}

// Takes the engine out of the restart cycle and leaves the next start to healthCheck or to the
// repair button.
void AppStore::permissionDenied() {
    restartTask_.cancel();
    wantsRunning_ = false;
    enableWhenTrusted_ = true;
    setAccessibilityGranted(environment_.isTrusted());
    // Counted only while the application itself is trusted. Without trust a refusal is expected
    // and does not point to a stale entry.
    if (trust_.hostTrusted) {
        trust_.engineRefused();
        announce(StoreField::trust);
    }
    Log::engine().info("engine refused; refusals in a row while trusted: {}", trust_.refusals);
    clearHeldState();
    setSelectedSection(settings_index::SettingsSectionID::general);
}

// The first refusal under trust offers another try, the second offers the reset.
// performRepairAction repeats this condition, so the two must change together or the button will
// do something other than its title says.
std::string AppStore::repairActionTitle() const {
    return trust_.hostTrusted && trust_.refusals >= 2 ? L("Reset Permission") : L("Try Again");
}

void AppStore::performRepairAction() {
    if (trust_.hostTrusted && trust_.refusals >= 2) {
        repairAccessibility();
        return;
    }
    startTask([](AppStore& store) { return store.enable(true); });
}

void AppStore::repairAccessibility() {
    // Renewed before it is read: operations holding the old epoch become outdated, while the reset
    // started below carries the new one.
    managementEpoch.renew();
    const std::uint64_t epoch = managementEpoch.value();
    const std::string bundleID = identity::AppIdentity::bundleID();
    if (!environment_.runTool) return;
    startTask([epoch, bundleID](AppStore& store) { return store.resetPermission(epoch, bundleID); });
}

runtime::Task<void> AppStore::resetPermission(std::uint64_t epoch, std::string bundleID) {
    std::vector<std::string> arguments{"reset", "Accessibility", std::move(bundleID)};
    auto result = co_await environment_.runTool("/usr/bin/tccutil", std::move(arguments));
    if (!epochsHold(epoch) || quitting_) co_return;
    // Two kinds of failure: no value means the tool never started, a non-zero value is its exit
    // status.
    if (!result || *result != 0) {
        if (!result)
            Log::app().error("tccutil could not start: {}", result.error().reason);
        else
            Log::app().error("tccutil reset exited with status {}", *result);
        setBanner(StatusBanner::make(StatusBanner::Severity::error,
                                     L("Could not reset the permission. Remove Korvix from the Accessibility list in "
                                       "System Settings, then add it again."),
                                     StatusBanner::Action::openAccessibility));
        co_return;
    }
    Log::app().info("Accessibility entry reset");
    // Back to zero, so the repair button offers "Try Again" until two new refusals have been
    // counted.
    trust_.refusals = 0;
    // macOS has just dropped the entry: the application is not trusted any more.
    if (trust_.hostTrusted) trust_.observeHost(false);
    announce(StoreField::trust);
    enableWhenTrusted_ = true;
    setBanner(std::nullopt);
    // Comes last, since the entry is gone and the user has to grant access anew;
    // enableWhenTrusted_ then lets healthCheck finish the job.
    requestAccessibility();
}

}  // namespace korvix_app::store
