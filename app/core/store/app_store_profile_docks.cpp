// Profile Docks in the store: applying a profile's Dock (asking before the
// very first change of the user's Dock, from the Profiles pane only), one undo
// step bound to the configuration it was made under, putting the original
// Dock back, and editing the Dock a profile stores. Every Dock operation runs
// on the Dock's serial queue, and every Dock job of the store is one link of a
// chain, so Dock changes never overlap and keep their order. Jobs hold the
// store weakly and look for it again after every wait.

#include <algorithm>

#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "app/core/store/dock_calls.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using localization::L;
using logging::Log;

namespace {

// Turns Dock requests into jobs that run one after another, and keeps what they leave behind. A
// job looks up the store, builds a call with callDock, lets go of the store, waits, and looks it
// up again before touching a field. Applying a profile can end in a change with an undo step in
// profileDockUndo_, in a question in dockConfirmation_ that confirmDockChange answers, or in a
// notice. An undo step carries the value of configurationEpoch and is dropped once that no longer
// matches.
const char* const kMissingDockApps =
    "Some of this profile\u2019s Dock apps are not installed on this Mac and were left out.";

// Keeps what a profile may store: bundle identifiers only, at most 60, and a
// size within the Dock's range.
dock::ProfileDock storable(dock::ProfileDock profileDock) {
    // Invalid identifiers go before the list is cut, so they don't use up places: of 62 entries
    // with 3 invalid ones, 59 are left and nothing is cut. Cutting first could lose good entries
    // from the end.
    std::erase_if(profileDock.apps, [](const std::string& id) { return !dock::ProfileDock::isBundleIdentifier(id); });
    if (profileDock.apps.size() > dock::ProfileDock::maxApps) profileDock.apps.resize(dock::ProfileDock::maxApps);
    if (profileDock.tileSize) {
        profileDock.tileSize = std::clamp<std::int64_t>(*profileDock.tileSize,
                                                        static_cast<std::int64_t>(dock::ProfileDock::minTileSize),
                                                        static_cast<std::int64_t>(dock::ProfileDock::maxTileSize));
    }
    return profileDock;
}

// One link of the chain: waits for the link before it, then runs its job unless the store has
// gone. The job is a lambda that is itself a coroutine, so its captures live in the function
// object; holding that as a parameter here keeps them alive across the job's waits.
runtime::Task<void> afterDockJob(runtime::TaskHandle<void> previous, std::weak_ptr<AppStore> weak,
                                 std::function<runtime::Task<void>(std::weak_ptr<AppStore>)> job) {
    if (previous.valid()) co_await previous;
    if (weak.expired()) co_return;
    co_await job(weak);
}

using Applied = dock::DockResult<std::pair<dock::DockOutcome, std::optional<dock::DockSnapshot>>>;

}  // namespace

// Builds the task for one manager call; callers make it while they hold the store and await it
// after letting go.
template <class T>
runtime::Task<T> AppStore::callDock(std::function<T(dock::DockManager&)> operation) {
    return onDockQueue(dockQueue(), executor(), dock_, std::move(operation));
}

// A queue from the environment wins; otherwise the first call makes a worker that later calls
// share. Creation takes no lock, so calls must not race.
runtime::Executor& AppStore::dockQueue() const {
    if (environment_.dockQueue) return *environment_.dockQueue;
    if (!ownDockQueue_) ownDockQueue_ = std::make_unique<runtime::WorkerExecutor>();
    return *ownDockQueue_;
}

// The new link takes the old tail before it becomes the tail: after A, B and C are queued, C waits
// for B and B for A. The store must be owned by a shared_ptr, or the weak pointer is empty and the
// job is skipped.
void AppStore::enqueueDock(DockJob job) {
    dockTask_ = runtime::spawn(executor(), afterDockJob(dockTask_, weak_from_this(), std::move(job)));
}

// Waits until the chain is idle, including jobs queued meanwhile: after each tail it reads
// dockTask_ again and stops once the tail found there is done. The strong pointer is dropped at
// the end of each round, so waiting does not keep the store alive.
runtime::Task<void> AppStore::dockJobsDone() {
    std::weak_ptr<AppStore> weak = weak_from_this();
    runtime::TaskHandle<void> tail = dockTask_;
    while (tail.valid() && !tail.done()) {
        co_await tail;
        auto store = weak.lock();
        if (!store) co_return;
        tail = store->dockTask_;
    }
}

void AppStore::dockProblem(const std::string& message) {
    Log::app().error("Dock: {}", message);
    setBanner(engine_link::StatusBanner::make(engine_link::StatusBanner::Severity::error, message));
}

runtime::Task<void> AppStore::refreshDockBackupDate(std::weak_ptr<AppStore> weak) {
    auto store = weak.lock();
    if (!store) co_return;
    // Only a file read: it needs no place in the Dock's queue, only a place off the main executor.
    auto read = onDockQueue<std::optional<runtime::WallTime>>(
        store->fileQueue(), store->executor(), store->dock_,
        [](dock::DockManager& manager) { return manager.backupDate(); });
    store.reset();
    const auto date = co_await std::move(read);
    if (auto again = weak.lock()) again->assign(again->dockBackupDate_, date, StoreField::dockBackupDate);
}

void AppStore::applyProfileDock(const settings::LayoutProfile& profile, bool interactive, bool layoutChanged) {
    if (!profile.dock || !profile.dock->applies || profile.dock->apps.empty()) return;
    // Read now, not when the job runs: with 7 read here and 8 current once the Dock is applied,
    // the Dock change stands but no undo step is kept. The configuration must therefore be updated
    // before this method is called.
    const std::uint64_t epoch = configurationEpoch.value();
    enqueueDock([profile, interactive, layoutChanged, epoch](std::weak_ptr<AppStore> weak) -> runtime::Task<void> {
        const dock::ProfileDock wanted = *profile.dock;
        auto store = weak.lock();
        if (!store) co_return;
        auto preview = store->callDock<dock::DockResult<dock::DockPreview>>(
            [wanted](dock::DockManager& manager) { return manager.preview(wanted); });
        store.reset();
        const auto previewed = co_await std::move(preview);
        if (!(store = weak.lock())) co_return;
        if (!previewed) {
            store->dockProblem(dock::localizedDescription(previewed.error()));
            co_return;
        }
        // Ends before the backup check, so a Dock that already matches raises neither a question
        // nor a notice.
        if (previewed->isUnchanged) co_return;
        auto backup = store->callDock<bool>([](dock::DockManager& manager) { return manager.hasBackup(); });
        store.reset();
        const bool backedUp = co_await std::move(backup);
        if (!(store = weak.lock())) co_return;
        const std::string name = profile.displayName();
        // An existing backup stands for a change already agreed to, so no question is asked,
        // whether the call is interactive or not.
        if (backedUp) {
            store.reset();
            const auto failure = co_await finishDock(weak, wanted, name, epoch, layoutChanged);
            if (!(store = weak.lock())) co_return;
            if (failure) store->dockProblem(dock::localizedDescription(*failure));
        } else if (interactive) {
            // Nothing is changed yet: the job ends here and frees the chain while the user
            // decides. The request carries the wanted Dock and the epoch; layoutChanged has no
            // place in it and waits in dockLayoutChanged_.
            store->assign(store->dockConfirmation_,
                          std::optional(profiles::DockConfirmationRequest{ids::Uuid::random(), profile.id, name,
                                                                          wanted, *previewed, epoch}),
                          StoreField::dockConfirmation);
            store->dockLayoutChanged_ = layoutChanged;
        } else {
            store->setNotice(L("Apply this profile from Profiles once to confirm its Dock change."));
        }
    });
}

// Applies the Dock within the caller's job and returns the error, leaving the report to the
// caller. An empty result covers success, a Dock that needed no change, and a store that went away
// during a wait.
runtime::Task<std::optional<dock::DockError>> AppStore::finishDock(std::weak_ptr<AppStore> weak,
                                                                  dock::ProfileDock profileDock,
                                                                  std::string profileName, std::uint64_t epoch,
                                                                  bool layoutChanged) {
    auto store = weak.lock();
    if (!store) co_return std::nullopt;
    auto apply = store->callDock<Applied>(
        [profileDock](dock::DockManager& manager) { return manager.applyUndoably(profileDock, false); });
    store.reset();
    const Applied applied = co_await std::move(apply);
    if (!applied) co_return applied.error();
    co_await refreshDockBackupDate(weak);
    if (!(store = weak.lock())) co_return std::nullopt;
    const auto& [outcome, previous] = *applied;
    if (!outcome.missing.empty()) store->setNotice(L(kMissingDockApps));
    if (!outcome.didChange) co_return std::nullopt;
    // An undo step needs a snapshot to return to and an unchanged configuration; the announcement
    // below comes either way.
    if (previous && epoch == store->configurationEpoch.value()) {
        store->assign(store->profileDockUndo_, std::optional(profiles::ProfileDockUndo{*previous, epoch, layoutChanged}),
                      StoreField::profileDockUndo);
    }
    store->announceChange(notices::ChangeHUDEvent::Profile{profileName}, notices::ChangeHUDEvent::DockNote::changed);
    co_return std::nullopt;
}

void AppStore::confirmDockChange() {
    if (!dockConfirmation_) return;
    const profiles::DockConfirmationRequest request = *dockConfirmation_;
    // Cleared before the job is queued, so a second confirmation finds nothing and returns; the
    // job works from its own copy.
    assign(dockConfirmation_, std::optional<profiles::DockConfirmationRequest>(), StoreField::dockConfirmation);
    enqueueDock([request](std::weak_ptr<AppStore> weak) -> runtime::Task<void> {
        auto store = weak.lock();
        if (!store) co_return;
        auto apply = store->callDock<Applied>(
            [wanted = request.dock](dock::DockManager& manager) { return manager.applyUndoably(wanted, true); });
        store.reset();
        const Applied applied = co_await std::move(apply);
        if (!(store = weak.lock())) co_return;
        if (!applied) {
            store->dockProblem(dock::localizedDescription(applied.error()));
            co_return;
        }
        const bool layoutChanged = store->dockLayoutChanged_;
        store.reset();
        co_await refreshDockBackupDate(weak);
        if (!(store = weak.lock())) co_return;
        const auto& [outcome, previous] = *applied;
        if (!outcome.missing.empty()) store->setNotice(L(kMissingDockApps));
        if (!outcome.didChange) co_return;
        // The epoch dates from when the profile was applied, so a configuration change while the
        // question was open leaves no undo step. A request without an epoch gets none either.
        if (previous && request.epoch && *request.epoch == store->configurationEpoch.value()) {
            store->assign(store->profileDockUndo_,
                          std::optional(profiles::ProfileDockUndo{*previous, *request.epoch, layoutChanged}),
                          StoreField::profileDockUndo);
        }
        store->announceChange(notices::ChangeHUDEvent::Profile{request.profileName},
                              notices::ChangeHUDEvent::DockNote::changed);
    });
}

void AppStore::cancelDockChange() {
    assign(dockConfirmation_, std::optional<profiles::DockConfirmationRequest>(), StoreField::dockConfirmation);
}

// Uses up the undo step and tells the caller which halves it covers. The step is cleared before
// the epoch check and the restore, so a stale or failed one cannot be tried again.
runtime::Task<ProfileDockUndoResult> AppStore::takeProfileDockUndo() {
    std::weak_ptr<AppStore> weak = weak_from_this();
    if (!profileDockUndo_) co_return ProfileDockUndoResult::none;
    const profiles::ProfileDockUndo undo = *profileDockUndo_;
    assign(profileDockUndo_, std::optional<profiles::ProfileDockUndo>(), StoreField::profileDockUndo);
    if (undo.epoch != configurationEpoch.value()) co_return ProfileDockUndoResult::none;
    auto restore = callDock<dock::DockResult<void>>(
        [previous = undo.previous](dock::DockManager& manager) { return manager.restore(previous); });
    const auto restored = co_await std::move(restore);
    if (restored) {
        co_await refreshDockBackupDate(weak);
        co_return undo.layoutChanged ? ProfileDockUndoResult::dockAndLayout : ProfileDockUndoResult::dockOnly;
    }
    if (auto store = weak.lock()) store->dockProblem(dock::localizedDescription(restored.error()));
    // The Dock was not put back, but a layout change made with the profile is still reported, so
    // the answer is then layoutOnly.
    co_return undo.layoutChanged ? ProfileDockUndoResult::layoutOnly : ProfileDockUndoResult::none;
}

void AppStore::restoreOriginalDock() {
    enqueueDock([](std::weak_ptr<AppStore> weak) -> runtime::Task<void> {
        auto store = weak.lock();
        if (!store) co_return;
        auto restore = store->callDock<dock::DockResult<std::optional<dock::DockSnapshot>>>(
            [](dock::DockManager& manager) { return manager.restoreOriginal(); });
        store.reset();
        const auto restored = co_await std::move(restore);
        co_await refreshDockBackupDate(weak);
        if (!(store = weak.lock())) co_return;
        if (!restored) {
            store->dockProblem(dock::localizedDescription(restored.error()));
            co_return;
        }
        std::optional<profiles::ProfileDockUndo> undo;
        // A returned snapshot becomes the new undo step, tied to the configuration of this moment
        // and with no layout change to take back. Without one, the empty value clears whatever
        // step was there.
        if (*restored) undo = profiles::ProfileDockUndo{**restored, store->configurationEpoch.value(), false};
        store->assign(store->profileDockUndo_, std::move(undo), StoreField::profileDockUndo);
        store->setNotice(L("Your original Dock is back."));
    });
}

void AppStore::useCurrentDock(const ids::Uuid& profileID) {
    enqueueDock([profileID](std::weak_ptr<AppStore> weak) -> runtime::Task<void> {
        auto store = weak.lock();
        if (!store) co_return;
        auto capture = store->callDock<dock::DockResult<dock::ProfileDock>>(
            [](dock::DockManager& manager) { return manager.capture(); });
        store.reset();
        const auto captured = co_await std::move(capture);
        if (!(store = weak.lock())) co_return;
        if (!captured) {
            store->dockProblem(dock::localizedDescription(captured.error()));
            co_return;
        }
        const dock::ProfileDock current = storable(*captured);
        if (current.apps.empty()) co_return;
        // Looked up after the wait, by identifier: profiles may have been added or removed
        // meanwhile, and a pointer taken earlier could dangle.
        settings::LayoutProfile* profile = store->profileWithID(profileID);
        if (profile == nullptr) co_return;
        // Replacing the apps keeps the profile's existing switch; a profile that had no Dock gets
        // it turned on.
        const bool applies = profile->dock ? profile->dock->applies : true;
        profile->dock = dock::ProfileDock{current.apps, current.tileSize, current.autoHide, applies};
        store->announce(StoreField::settings);
        store->persist();
    });
}

void AppStore::addDockApps(const ids::Uuid& profileID, const std::vector<std::string>& identifiers) {
    if (identifiers.empty()) return;
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    dock::ProfileDock edited = profile->dock.value_or(dock::ProfileDock{});
    // Checks run against the growing copy, so repeats within the given list are dropped too: a, b,
    // a adds a once. With 59 apps stored and three new ones given, the first fills place 60 and
    // the loop stops at the second.
    for (const std::string& id : identifiers) {
        if (!dock::ProfileDock::isBundleIdentifier(id)) continue;
        if (std::find(edited.apps.begin(), edited.apps.end(), id) != edited.apps.end()) continue;
        if (edited.apps.size() >= dock::ProfileDock::maxApps) break;
        edited.apps.push_back(id);
    }
    profile->dock = std::move(edited);
    announce(StoreField::settings);
    persist();
}

void AppStore::removeDock(const ids::Uuid& profileID) {
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    profile->dock.reset();
    announce(StoreField::settings);
    persist();
}

}  // namespace korvix_app::store
