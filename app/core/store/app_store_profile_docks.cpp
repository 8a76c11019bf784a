// Profile Docks in the store: applying a profile's Dock (asking before the
// very first change of the user's Dock, from the Profiles pane only), one undo
// step bound to the configuration it was made under, putting the original
// Dock back, and editing the Dock a profile stores. Every Dock operation runs
// on the Dock's serial queue, and every Dock job of the store is one link of a
// chain, so Dock changes never overlap and keep their order.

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

const char* const kMissingDockApps =
    "Some of this profile\u2019s Dock apps are not installed on this Mac and were left out.";

// Keeps what a profile may store: bundle identifiers only, at most 60, and a
// size within the Dock's range.
dock::ProfileDock storable(dock::ProfileDock profileDock) {
    std::erase_if(profileDock.apps, [](const std::string& id) { return !dock::ProfileDock::isBundleIdentifier(id); });
    if (profileDock.apps.size() > dock::ProfileDock::maxApps) profileDock.apps.resize(dock::ProfileDock::maxApps);
    if (profileDock.tileSize) {
        profileDock.tileSize = std::clamp<std::int64_t>(*profileDock.tileSize,
                                                        static_cast<std::int64_t>(dock::ProfileDock::minTileSize),
                                                        static_cast<std::int64_t>(dock::ProfileDock::maxTileSize));
    }
    return profileDock;
}

runtime::Task<void> afterDockJob(runtime::TaskHandle<void> previous, std::weak_ptr<AppStore> weak,
                                 std::function<runtime::Task<void>(AppStore&)> job) {
    if (previous.valid()) co_await previous;
    auto store = weak.lock();
    if (!store) co_return;
    co_await job(*store);
}

}  // namespace

runtime::Executor& AppStore::dockQueue() const {
    if (environment_.dockQueue) return *environment_.dockQueue;
    if (!ownDockQueue_) ownDockQueue_ = std::make_unique<runtime::WorkerExecutor>();
    return *ownDockQueue_;
}

void AppStore::enqueueDock(std::function<runtime::Task<void>(AppStore&)> job) {
    dockTask_ = runtime::spawn(executor(), afterDockJob(dockTask_, weak_from_this(), std::move(job)));
}

runtime::Task<void> AppStore::dockJobsDone() {
    auto self = shared_from_this();
    while (dockTask_.valid() && !dockTask_.done()) {
        const auto tail = dockTask_;
        co_await tail;
    }
}

void AppStore::dockProblem(const std::string& message) {
    Log::app().error("Dock: {}", message);
    setBanner(engine_link::StatusBanner::make(engine_link::StatusBanner::Severity::error, message));
}

runtime::Task<void> AppStore::refreshDockBackupDate() {
    auto self = shared_from_this();
    std::function<std::optional<runtime::WallTime>(dock::DockManager&)> read = [](dock::DockManager& manager) {
        return manager.backupDate();
    };
    // Only a file read; it needs no place in the Dock's queue.
    const auto date = co_await onDockQueue(executor(), executor(), dock_, std::move(read));
    assign(dockBackupDate_, date, StoreField::dockBackupDate);
}

void AppStore::applyProfileDock(const settings::LayoutProfile& profile, bool interactive, bool layoutChanged) {
    if (!profile.dock || !profile.dock->applies || profile.dock->apps.empty()) return;
    const std::uint64_t epoch = configurationEpoch.value();
    enqueueDock([profile, interactive, layoutChanged, epoch](AppStore& store) -> runtime::Task<void> {
        const dock::ProfileDock wanted = *profile.dock;
        std::function<dock::DockResult<dock::DockPreview>(dock::DockManager&)> preview =
            [wanted](dock::DockManager& manager) { return manager.preview(wanted); };
        const auto previewed = co_await onDockQueue(store.dockQueue(), store.executor(), store.dock_, std::move(preview));
        if (!previewed) {
            store.dockProblem(dock::localizedDescription(previewed.error()));
            co_return;
        }
        if (previewed->isUnchanged) co_return;
        std::function<bool(dock::DockManager&)> hasBackup = [](dock::DockManager& manager) {
            return manager.hasBackup();
        };
        const bool backedUp = co_await onDockQueue(store.dockQueue(), store.executor(), store.dock_, std::move(hasBackup));
        const std::string name = profile.displayName();
        if (backedUp) {
            std::optional<dock::DockError> failure;
            co_await store.finishDock(wanted, name, epoch, layoutChanged, &failure);
            if (failure) store.dockProblem(dock::localizedDescription(*failure));
        } else if (interactive) {
            store.assign(store.dockConfirmation_,
                         std::optional(profiles::DockConfirmationRequest{ids::Uuid::random(), profile.id, name, wanted,
                                                                         *previewed, epoch}),
                         StoreField::dockConfirmation);
            store.dockLayoutChanged_ = layoutChanged;
        } else {
            store.setNotice(L("Apply this profile from Profiles once to confirm its Dock change."));
        }
    });
}

runtime::Task<void> AppStore::finishDock(dock::ProfileDock profileDock, std::string profileName, std::uint64_t epoch,
                                         bool layoutChanged, std::optional<dock::DockError>* failure) {
    auto self = shared_from_this();
    std::function<dock::DockResult<std::pair<dock::DockOutcome, std::optional<dock::DockSnapshot>>>(dock::DockManager&)>
        apply = [profileDock](dock::DockManager& manager) { return manager.applyUndoably(profileDock, false); };
    const auto applied = co_await onDockQueue(dockQueue(), executor(), dock_, std::move(apply));
    if (!applied) {
        *failure = applied.error();
        co_return;
    }
    co_await refreshDockBackupDate();
    const auto& [outcome, previous] = *applied;
    if (!outcome.missing.empty()) setNotice(L(kMissingDockApps));
    if (!outcome.didChange) co_return;
    if (previous && epoch == configurationEpoch.value()) {
        assign(profileDockUndo_, std::optional(profiles::ProfileDockUndo{*previous, epoch, layoutChanged}),
               StoreField::profileDockUndo);
    }
    announceChange(notices::ChangeHUDEvent::Profile{profileName}, notices::ChangeHUDEvent::DockNote::changed);
}

void AppStore::confirmDockChange() {
    if (!dockConfirmation_) return;
    const profiles::DockConfirmationRequest request = *dockConfirmation_;
    assign(dockConfirmation_, std::optional<profiles::DockConfirmationRequest>(), StoreField::dockConfirmation);
    enqueueDock([request](AppStore& store) -> runtime::Task<void> {
        std::function<dock::DockResult<std::pair<dock::DockOutcome, std::optional<dock::DockSnapshot>>>(
            dock::DockManager&)>
            apply = [wanted = request.dock](dock::DockManager& manager) { return manager.applyUndoably(wanted, true); };
        const auto applied = co_await onDockQueue(store.dockQueue(), store.executor(), store.dock_, std::move(apply));
        if (!applied) {
            store.dockProblem(dock::localizedDescription(applied.error()));
            co_return;
        }
        const bool layoutChanged = store.dockLayoutChanged_;
        co_await store.refreshDockBackupDate();
        const auto& [outcome, previous] = *applied;
        if (!outcome.missing.empty()) store.setNotice(L(kMissingDockApps));
        if (!outcome.didChange) co_return;
        if (previous && request.epoch && *request.epoch == store.configurationEpoch.value()) {
            store.assign(store.profileDockUndo_,
                         std::optional(profiles::ProfileDockUndo{*previous, *request.epoch, layoutChanged}),
                         StoreField::profileDockUndo);
        }
        store.announceChange(notices::ChangeHUDEvent::Profile{request.profileName},
                             notices::ChangeHUDEvent::DockNote::changed);
    });
}

void AppStore::cancelDockChange() {
    assign(dockConfirmation_, std::optional<profiles::DockConfirmationRequest>(), StoreField::dockConfirmation);
}

runtime::Task<ProfileDockUndoResult> AppStore::takeProfileDockUndo() {
    auto self = shared_from_this();
    if (!profileDockUndo_) co_return ProfileDockUndoResult::none;
    const profiles::ProfileDockUndo undo = *profileDockUndo_;
    assign(profileDockUndo_, std::optional<profiles::ProfileDockUndo>(), StoreField::profileDockUndo);
    if (undo.epoch != configurationEpoch.value()) co_return ProfileDockUndoResult::none;
    std::function<dock::DockResult<void>(dock::DockManager&)> restore = [previous = undo.previous](
                                                                             dock::DockManager& manager) {
        return manager.restore(previous);
    };
    const auto restored = co_await onDockQueue(dockQueue(), executor(), dock_, std::move(restore));
    if (restored) {
        co_await refreshDockBackupDate();
        co_return undo.layoutChanged ? ProfileDockUndoResult::dockAndLayout : ProfileDockUndoResult::dockOnly;
    }
    dockProblem(dock::localizedDescription(restored.error()));
    co_return undo.layoutChanged ? ProfileDockUndoResult::layoutOnly : ProfileDockUndoResult::none;
}

void AppStore::restoreOriginalDock() {
    enqueueDock([](AppStore& store) -> runtime::Task<void> {
        std::function<dock::DockResult<std::optional<dock::DockSnapshot>>(dock::DockManager&)> restore =
            [](dock::DockManager& manager) { return manager.restoreOriginal(); };
        const auto restored = co_await onDockQueue(store.dockQueue(), store.executor(), store.dock_, std::move(restore));
        co_await store.refreshDockBackupDate();
        if (!restored) {
            store.dockProblem(dock::localizedDescription(restored.error()));
            co_return;
        }
        if (*restored) {
            store.assign(store.profileDockUndo_,
                         std::optional(profiles::ProfileDockUndo{**restored, store.configurationEpoch.value(), false}),
                         StoreField::profileDockUndo);
        } else {
            store.assign(store.profileDockUndo_, std::optional<profiles::ProfileDockUndo>(), StoreField::profileDockUndo);
        }
        store.setNotice(L("Your original Dock is back."));
    });
}

void AppStore::useCurrentDock(const ids::Uuid& profileID) {
    enqueueDock([profileID](AppStore& store) -> runtime::Task<void> {
        std::function<dock::DockResult<dock::ProfileDock>(dock::DockManager&)> capture =
            [](dock::DockManager& manager) { return manager.capture(); };
        const auto captured = co_await onDockQueue(store.dockQueue(), store.executor(), store.dock_, std::move(capture));
        if (!captured) {
            store.dockProblem(dock::localizedDescription(captured.error()));
            co_return;
        }
        const dock::ProfileDock current = storable(*captured);
        if (current.apps.empty()) co_return;
        settings::LayoutProfile* profile = store.profileWithID(profileID);
        if (profile == nullptr) co_return;
        const bool applies = profile->dock ? profile->dock->applies : true;
        profile->dock = dock::ProfileDock{current.apps, current.tileSize, current.autoHide, applies};
        store.announce(StoreField::settings);
        store.persist();
    });
}

void AppStore::addDockApps(const ids::Uuid& profileID, const std::vector<std::string>& identifiers) {
    if (identifiers.empty()) return;
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    dock::ProfileDock edited = profile->dock.value_or(dock::ProfileDock{});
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
