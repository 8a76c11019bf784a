// The engine's life as the store sees it: start-up after launch, switching
// management on, the engine child's exits, switching management off with the
// windows put back, and the orderly stop at quit.

#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/logging/log.h"
#include "app/core/runtime/on_queue.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using engine_link::EngineFailure;
using engine_link::StatusBanner;
using localization::L;
using logging::Log;

// Runs the engine's start, loss, pause and stop as coroutines that interleave at their waits.
// managementEpoch settles which decision counts: enable, pauseAndRestore and shutdown renew it,
// and a step that returns from a wait to a changed epoch leaves the store's state alone. enable
// goes through startSession and hands the first state to engineStarted, after which the monitor
// keeps it current. Exits arrive through the handler installed at launch, and engineExited
// compares session numbers to tell a running engine's end from a failed start. Once shutdown has
// set quitting_, the other paths return early.
runtime::Task<void> AppStore::launch() {
    auto self = shared_from_this();
    const std::uint64_t epoch = managementEpoch.value();
    // Taken now: onboarding ended while the launch waits (set up later) decides itself.
    const bool onboardedAtLaunch = settings_.onboarded;
    if (quitting_) co_return;
    // Comes before the enable below, so an engine that exits early already has a handler to report
    // to.
    co_await installExitHandler();
    installObservers();
    refreshLoginItem();
    syncHotkeys();
    refreshSetupFindings();
    cleanUpStaleDockLease();
    co_await prepareLastDesk();
    startHealthLoop();
    // The user switched management on or off meanwhile: that decision stands.
    if (managementEpoch.value() != epoch || quitting_) co_return;
    if (!onboardedAtLaunch) co_return;  // onboarding switches management on itself
    if (environment_.isTrusted() && settings_.manageAtLaunch)
        co_await enable(false);
    else if (settings_.manageAtLaunch)
        enableWhenTrusted_ = true;
}

runtime::Task<void> AppStore::installExitHandler() {
    if (exitHandlerInstalled_) co_return;
    exitHandlerInstalled_ = true;
    std::weak_ptr<AppStore> weak = weak_from_this();
    runtime::Executor& main = executor();
    // The handler holds the store weakly and only posts, so engineExited runs on the store's
    // executor whichever thread reports the exit. The executor is captured by reference and must
    // outlive the handler.
    engine_->setExitHandler([weak, &main](std::int32_t status) {
        main.post([weak, status] {
            if (auto store = weak.lock()) store->engineExited(status);
        });
    });
}

runtime::Task<void> AppStore::enable(bool ignoringMismatch) {
    auto self = shared_from_this();
    if (quitting_) co_return;
    // Checked before the epoch is renewed: an ignored call must not make the operation under way
    // look outdated.
    if (busyOperations_ >= 1) {
        Log::engine().info("enable ignored: another operation is running");
        co_return;
    }
    managementEpoch.renew();
    const std::uint64_t epoch = managementEpoch.value();
    setAccessibilityGranted(environment_.isTrusted());
    switch (readiness()) {
        case Readiness::needsAccessibility:
            enableWhenTrusted_ = true;
            setSelectedSection(settings_index::SettingsSectionID::general);
            requestAccessibility();
            co_return;
        case Readiness::accessibilityRefused:
            // A plain start stops here and keeps the wish in enableWhenTrusted_; with
            // ignoringMismatch the start is tried regardless.
            if (!ignoringMismatch) {
                enableWhenTrusted_ = true;
                setSelectedSection(settings_index::SettingsSectionID::general);
                if (presentSettings) presentSettings();
                co_return;
            }
            break;
        case Readiness::ready: break;
    }

    enableWhenTrusted_ = false;
    // Lives until the coroutine ends, through each return below, so the wait for startSession is
    // covered too.
    Busy busy(*this);
    restartTask_.cancel();
    restartPolicy_.reset();
    failures_.recordSuccess();
    auto [session, started] = co_await startSession();
    if (started) {
        // pauseAndRestore or shutdown may have run during the start. pauseAndRestore sends nothing
        // while no engine is connected, so an engine that comes up too late is stopped here
        // instead.
        if (epochsHold(epoch) && !quitting_) {
            wantsRunning_ = true;
            engineStarted(std::move(*started));
            Log::engine().info("engine started");
            // Follows engineStarted because monitorLoop backs off for a second when it finds no
            // state.
            startMonitor();
            setLastAction("Window management enabled");
        } else {
            co_await engine_->shutdown();
        }
        co_return;
    }
    const engine_link::EngineError& error = started.error();
    if (error.isCancelled()) co_return;
    if (const auto* failure = error.failure(); failure && failure->kind() == EngineFailure::Kind::permissionDenied) {
        Log::engine().info("engine start refused: no Accessibility trust");
        if (epochsHold(epoch) && !quitting_) permissionDenied();
        co_return;
    }
    Log::engine().error("engine start failed: {}", error.errorDescription());
    if (epochsHold(epoch) && !quitting_) report(error);
}

// Brackets the start with session marks that engineExited reads. If session 4 fails to start,
// settledSession_ becomes 4, and the exit of that process, arriving later, is ignored because the
// caller already has the error.
runtime::Task<std::pair<int, engine_link::StateResult>> AppStore::startSession() {
    const int session = sessions_.begin();
    // A new engine process numbers its states afresh.
    revisions_ = {};
    startingSession_ = session;
    auto started = co_await engine_->start(engineDocument(settings_.configuration));
    startingSession_.reset();
    if (!started) settledSession_ = session;
    co_return std::pair{session, std::move(started)};
}

void AppStore::engineStarted(std::optional<engine_link::EngineState> state) {
    restartPolicy_.didStart(now());
    if (trust_.refusals > 0) {
        trust_.engineStarted();
        announce(StoreField::trust);
    }
    setBanner(std::nullopt);
    // Emptied before apply, which drops a state with a lower revision than the tracked one: a new
    // engine's revision 1 would lose against a leftover 40.
    revisions_ = {};
    apply(std::move(state));
    // A new engine knows nothing of a recording under way.
    keyHoldTold_ = false;
    // With no field recording, the false just set already matches and nothing needs to be sent.
    if (keyHolds_ > 0) keyHoldChanged();
}

void AppStore::engineExited(std::int32_t status) {
    if (quitting_) return;
    Log::engine().info("engine exited with status {}", status);
    // The end of an engine whose start is under way, or whose start already
    // failed, was reported by the start: counting it again would count one
    // refused start twice.
    const int session = sessions_.current();
    if (startingSession_ == session || settledSession_ == session) return;
    if (status == EngineFailure::permissionExitStatus) {
        // Marked as settled first, so a second report for the same session returns above.
        settledSession_ = session;
        permissionDenied();
        return;
    }
    std::string reason = localization::formatCount(L("The window engine stopped (status %d)."), status);
    startTask([reason, session](AppStore& store) { return store.engineLost(reason, session); });
}

runtime::Task<void> AppStore::pauseAndRestore() {
    auto self = shared_from_this();
    managementEpoch.renew();
    const std::uint64_t epoch = managementEpoch.value();
    // The wishes are withdrawn and a pending restart cancelled before the first wait, so nothing
    // brings the engine back while the windows are being restored.
    wantsRunning_ = false;
    enableWhenTrusted_ = false;
    restartTask_.cancel();
    if (!live_.connected()) co_return;

    auto restored = co_await engine_->request("restore", {}, 2);
    if (restored) {
        if (epochsHold(epoch) && !quitting_) {
            apply(std::move(*restored));
            setLastAction("Windows restored");
        }
        co_return;
    }
    if (restored.error().isCancelled()) co_return;
    const engine_link::EngineError error = restored.error();
    // A new enable during the wait has renewed the epoch; going on would shut down the engine it
    // started. The same check follows the next wait.
    if (!epochsHold(epoch) || quitting_) co_return;
    co_await engine_->shutdown();
    if (!epochsHold(epoch) || quitting_) co_return;
    clearHeldState();
    report(error);
}

// apply comes first because it feeds the notice tracker and refreshes the overlays; resetting and
// hiding before it could be undone by that refresh.
void AppStore::clearHeldState() {
    apply(std::nullopt);
    noticeTracker_ = {};
    reconcileDockEdge(false);
    overlays().hide();
}

runtime::Task<void> AppStore::togglePause() {
    auto self = shared_from_this();
    if (live_.running()) {
        enableWhenTrusted_ = false;
        co_await pauseAndRestore();
        announceChange(notices::ChangeHUDEvent::Paused{});
    } else {
        co_await enable(false);
        // enable may return without a running engine, for instance while Accessibility trust is
        // missing, and then there is nothing to announce.
        if (live_.running()) announceChange(notices::ChangeHUDEvent::Resumed{});
    }
}

runtime::Task<void> AppStore::shutdown() {
    auto self = shared_from_this();
    // A second call returns at once and does not wait for the first to finish.
    if (quitting_) co_return;
    flushLastDesk();
    deskTask_.cancel();

    // Picked up before pendingConfiguration_ is cleared below. A pending edit wins; otherwise
    // settings that differ from the last valid configuration are settled.
    std::optional<settings::AppConfiguration> settle = pendingConfiguration_;
    if (!settle && settings_.configuration != lastValidConfiguration_) settle = settings_.configuration;

    // Set before the first wait, so coroutines that resume from here on find it and stop.
    assign(quitting_, true, StoreField::quitting);
    configurationEpoch.renew();
    pendingConfiguration_.reset();
    managementEpoch.renew();
    wantsRunning_ = false;
    for (auto* task : {&monitor_, &health_, &restartTask_, &saveTask_, &setupCheckTask_, &screenTask_, &lingerTask_})
        task->cancel();
    if (environment_.notifications) {
        for (auto token : notificationObservers_) environment_.notifications->removeObserver(token);
    }
    notificationObservers_.clear();
    observersInstalled_ = false;

    // An edit that did not reach the engine is kept when it is valid; nothing
    // is sent to the engine any more.
    if (settle) {
        auto valid = settle->validated();
        if (!valid)
            logging::logFailure(logging::Category::settings, "validate settings while quitting",
                                settings::errorDescription(valid.error()));
        if (valid) {
            setConfiguration(*settle);
            lastValidConfiguration_ = *settle;
            persist();
        } else {
            // An invalid edit is dropped in favour of the last valid configuration, and persist is
            // not called for it.
            setConfiguration(lastValidConfiguration_);
        }
    }
    environment_.hotkeys->unregisterAll();
    registeredHotkeys_.clear();
    if (settingsWriter_)
        logging::attempt(logging::Category::settings, "write settings while quitting",
                         [&] { return settingsWriter_->flush(); });
    // Whatever else the file queue holds (a read, a write of the engine's configuration) ends first.
    auto drained = runtime::onQueue<bool>(fileQueue(), executor(), [] { return true; });
    co_await std::move(drained);

    coach().hide();
    cheatSheet().hide();
    overview().hide();
    changeHUD().hide();
    // Nothing reopens these during the waits below, since refreshOverlays returns once quitting_
    // is set.
    overlays().close();
    co_await restoreDockEdgeBeforeQuit(2.0);
    co_await engine_->shutdown();
}

}  // namespace korvix_app::store
