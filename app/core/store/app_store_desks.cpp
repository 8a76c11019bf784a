// Running a profile's desk: the applications it wants closed are asked to
// quit and those it wants open are opened in the background (with the user's
// consent), the engine is asked for its windows until the desk's are there,
// and one "arrange-desk" request lays them out. And the desk editing behind
// the profile's desk section: capture, removal, title matching, the lists of
// applications to open and to quit.

#include <algorithm>

#include "app/core/desks/desk_arrangement.h"
#include "app/core/desks/desk_capture.h"
#include "app/core/desks/desk_launch_plan.h"
#include "app/core/identity/app_identity.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using localization::L;
using logging::Log;

namespace {

// Two kinds of work share the profiles in settings_. A desk apply either waits in
// deskConfirmation_ until confirmDeskApply() or goes straight to runDesk(), which starts the
// deskRun() coroutine: settle the configuration, quit, launch, poll the engine, then arrange().
// The run notes managementEpoch at its start and asks deskRunHolds() again between steps, so it
// stops once management changes or the store is quitting. The editing methods look the profile up
// by id, change it in place, then announce and persist; capture also passes through a request the
// user confirms.
desks::DeskLaunchPlan planFor(const desks::WorkDesk& desk, const desks::DeskSystem& system) {
    return desks::DeskLaunchPlan::make(desk, system.runningApps(), system.isInstalled,
                                       identity::AppIdentity::bundleID());
}

// The store while the run may go on: there, not quitting, management unchanged.
std::shared_ptr<AppStore> deskRunHolds(const std::weak_ptr<AppStore>& weak, std::uint64_t epoch) {
    // The returned pointer owns the store: a caller that keeps it across a co_await keeps the
    // store alive, and one that drops it has to ask again.
    auto store = weak.lock();
    if (!store || store->quitting() || store->managementEpoch.value() != epoch) return nullptr;
    return store;
}

// Takes a new snapshot of the running applications on each call, so it can be polled. An empty
// list counts as none running.
bool noneOfThemRuns(const desks::DeskSystem& system, const std::vector<std::string>& ids) {
    const auto running = system.runningApps();
    return std::none_of(ids.begin(), ids.end(), [&](const std::string& id) { return running.contains(id); });
}

// Tells deskRun() whether window titles are worth reading; a slot whose title is an empty string
// does not count.
bool hasTitleSlot(const desks::WorkDesk& desk) {
    for (const auto& slot : desk.slots()) {
        if (slot.title && !slot.title->empty()) return true;
    }
    return false;
}

}  // namespace

// The pointer leads into settings_.profiles itself, so edits through it change the stored
// settings. Look the profile up again by id after any wait instead of keeping the pointer, as the
// list may have changed.
settings::LayoutProfile* AppStore::profileWithID(const ids::Uuid& id) {
    for (auto& profile : settings_.profiles) {
        if (profile.id == id) return &profile;
    }
    return nullptr;
}

void AppStore::applyProfileDesk(const settings::LayoutProfile& profile, bool interactive) {
    if (!profile.desk || !profile.desk->applies || profile.desk->isEmpty()) return;
    if (!live_.running() || quitting_) return;
    const desks::WorkDesk& desk = *profile.desk;
    const desks::DeskLaunchPlan plan = planFor(desk, environment_.desk);
    const std::string name = profile.displayName();
    if (interactive) {
        // Nothing is quit or opened on this branch. The request carries the profile's id and the
        // plan as shown, and confirmDeskApply() picks both up if the user agrees.
        if (plan.needsConfirmation(desk.confirmed)) {
            assign(deskConfirmation_,
                   std::optional(profiles::DeskConfirmationRequest{ids::Uuid::random(), profile.id, name, plan}),
                   StoreField::deskConfirmation);
            return;
        }
        runDesk(desk, plan.allowed(true, desk.confirmed), name);
        return;
    }
    const desks::DeskLaunchPlan allowed = plan.allowed(false, desk.confirmed);
    // Without a person at hand the run is not held back for consent, only reduced: if the plan has
    // three launches and one is allowed, the notice appears and the desk still runs with that one.
    if (allowed.launch.size() < plan.launch.size()) {
        setNotice(L("Apply this profile from Profiles once to confirm opening its apps."));
    }
    runDesk(desk, allowed, name);
}

void AppStore::confirmDeskApply() {
    if (!deskConfirmation_) return;
    // Copied before the assign below empties deskConfirmation_; a reference would be left pointing
    // at a value that is gone.
    const profiles::DeskConfirmationRequest request = *deskConfirmation_;
    assign(deskConfirmation_, std::optional<profiles::DeskConfirmationRequest>(), StoreField::deskConfirmation);
    settings::LayoutProfile* profile = profileWithID(request.profileID);
    // A desk switched off (or emptied) while the sheet showed is not run.
    if (profile == nullptr || !profile->desk || !profile->desk->applies || profile->desk->isEmpty()) return;
    // Consent is for management that runs now, never for a quit in progress.
    if (quitting_) return;
    if (!live_.running()) {
        // The person pressed Apply: say why nothing happens.
        setNotice(L("Korvix is off, so the desk was not arranged. Turn Korvix on, then apply the profile again."));
        return;
    }
    // Consent is stored only after the checks above, so an apply that was turned down leaves the
    // desk unconfirmed. It is persisted before the run starts and holds however the run ends.
    profile->desk->confirmed = true;
    announce(StoreField::settings);
    persist();
    const desks::WorkDesk desk = *profile->desk;
    // Made afresh, but an application the sheet did not show is never quit.
    const desks::DeskLaunchPlan plan = planFor(desk, environment_.desk).limitedTo(request.plan);
    runDesk(desk, plan, request.profileName);
}

void AppStore::cancelDeskApply() {
    assign(deskConfirmation_, std::optional<profiles::DeskConfirmationRequest>(), StoreField::deskConfirmation);
}

// Only one run is kept: the one in deskTask_ is cancelled before the next takes its place. Desk
// and plan are passed by value and moved into the coroutine, so later edits to the profile do not
// reach a run under way.
void AppStore::runDesk(desks::WorkDesk desk, desks::DeskLaunchPlan plan, std::string profileName) {
    deskTask_.cancel();
    assign(deskProgress_, std::optional(std::move(profileName)), StoreField::deskProgress);
    deskTask_ = runtime::spawn(executor(), deskRun(weak_from_this(), std::move(desk), std::move(plan)));
}

runtime::Task<void> AppStore::deskRun(std::weak_ptr<AppStore> weak, desks::WorkDesk desk, desks::DeskLaunchPlan plan) {
    std::uint64_t epoch = 0;
    {
        auto store = weak.lock();
        if (!store) co_return;
        epoch = store->managementEpoch.value();
    }
    // Ends the run: the progress goes when management is still the one it began with.
    parts::OnExit finish{[weak, epoch] {
        auto store = weak.lock();
        if (store && !store->destroying_ && store->managementEpoch.value() == epoch) {
            store->assign(store->deskProgress_, std::optional<std::string>(), StoreField::deskProgress);
        }
    }};
    if (auto store = deskRunHolds(weak, epoch)) {
        // A configuration edit that is still pending is committed before anything quits or opens.
        // The wait is bounded, so the run goes on even if the configuration has not settled by
        // then.
        co_await store->settleConfiguration();
    } else {
        co_return;
    }
    if (!plan.quit.empty()) {
        auto store = deskRunHolds(weak, epoch);
        if (!store) co_return;
        // All the applications are asked first and then waited for together, so they share one
        // time limit. Running out of time only brings up the notice; the launches still follow.
        for (const std::string& id : plan.quit) store->environment_.desk.terminate(id);
        if (!co_await store->waitForQuit(plan.quit)) {
            store->setNotice(L("Some apps are waiting for you before they quit."));
        }
    }
    int launched = 0;
    for (const std::string& id : plan.launch) {
        auto store = deskRunHolds(weak, epoch);
        if (!store) co_return;
        // The launch function is copied out and the store released, so a slow launch does not keep
        // the store alive. The next round asks deskRunHolds() again before opening another
        // application.
        const auto launch = store->environment_.desk.launch;
        store.reset();
        if (co_await launch(id)) ++launched;
    }
    const bool needsTitles = hasTitleSlot(desk);
    // With nothing newly opened there are no windows to wait for, so one status request is enough.
    // Otherwise there are up to 30, the first at once and the rest after half a second each: 29
    // pauses, or 14.5 seconds plus the time of the requests.
    const int limit = launched == 0 ? 1 : 30;
    std::optional<engine_link::EngineState> lastState;
    desks::DeskMatching matching;
    for (int attempt = 0;; ++attempt) {
        if (!deskRunHolds(weak, epoch)) co_return;
        if (attempt > 0) co_await runtime::sleepFor(runtime::seconds(0.5));
        auto store = deskRunHolds(weak, epoch);
        if (!store) co_return;
        auto reply = co_await store->engine_->request("status", {}, 2);
        if (!deskRunHolds(weak, epoch)) co_return;
        // A failed request or an empty reply uses up an attempt but does not end the run;
        // lastState and matching keep what the last good reply gave.
        if (!reply) {
            if (!reply.error().isCancelled()) logging::logFailure(logging::Category::engine, "desk status", reply.error().errorDescription());
        } else if (*reply) {
            const engine_link::EngineState state = **reply;
            store->apply(state);
            lastState = state;
            desks::WindowTitleMap titles;
            if (needsTitles) {
                // The task is a named local before it is awaited, which keeps temporaries out of
                // the co_await expression. Reading titles suspends, hence the new check after it.
                const auto read = store->environment_.desk.titles;
                auto reading = read(state.windows);
                titles = co_await std::move(reading);
                if (!deskRunHolds(weak, epoch)) co_return;
            }
            matching = desks::DeskMatcher::match(desk, &*lastState, titles);
            if (matching.isComplete()) break;
        }
        if (attempt + 1 == limit) break;
    }
    auto store = deskRunHolds(weak, epoch);
    // An incomplete matching is still arranged once the attempts are used up, with the windows
    // that were found. Only a run that never got a state from the engine ends here without a
    // layout.
    if (!store || !lastState) co_return;
    co_await store->arrange(std::move(desk), std::move(matching), std::move(*lastState));
}

// Returns when no configuration is pending and no commit is in progress, or after 30 rounds. A
// round either commits the pending configuration itself or, while another commit is under way,
// sleeps 0.1 seconds, so the sleeping adds up to 3 seconds at most.
runtime::Task<void> AppStore::settleConfiguration() {
    // A member coroutine holds only a plain this; self keeps the store alive while it is
    // suspended.
    auto self = shared_from_this();
    for (int round = 0; round < 30; ++round) {
        if (!pendingConfiguration_ && !committing_) co_return;
        if (pendingConfiguration_ && !committing_) {
            saveTask_.cancel();
            co_await commitPendingConfiguration();
        } else {
            co_await runtime::sleepFor(runtime::seconds(0.1));
        }
    }
}

// Returns true as soon as none of the applications runs, without a pause if they are already gone.
// Pauses follow checks 1 to 19, so the longest wait is 19 times 0.25, or 4.75 seconds.
runtime::Task<bool> AppStore::waitForQuit(std::vector<std::string> ids) {
    auto self = shared_from_this();
    for (int check = 1; check <= 20; ++check) {
        if (noneOfThemRuns(environment_.desk, ids)) co_return true;
        if (check < 20) co_await runtime::sleepFor(runtime::seconds(0.25));
    }
    co_return noneOfThemRuns(environment_.desk, ids);
}

// Also used by lastDeskReplay(). True means the engine answered the request and its new state was
// applied. A matching that yields no arrangement is announced as zero placed, while a failed
// request is reported as an error, unless cancelled, and announces no desk.
runtime::Task<bool> AppStore::arrange(desks::WorkDesk desk, desks::DeskMatching matching,
                                      engine_link::EngineState state) {
    auto self = shared_from_this();
    const auto arrangement = desks::DeskPlan::arrangement(desk, matching, &state);
    if (!arrangement) {
        announceDesk(0, matching);
        co_return false;
    }
    auto reply = co_await engine_->request("arrange-desk", arrangement->engineArguments(), 5);
    if (!reply) {
        if (!reply.error().isCancelled()) report(reply.error());
        co_return false;
    }
    apply(*reply);
    announceDesk(matching.placed(), matching);
    co_return true;
}

void AppStore::announceDesk(std::size_t placed, const desks::DeskMatching& matching) {
    std::vector<std::string> missing;
    // Names are listed once, in the order first met: missing slots of Notes, Mail and Notes give
    // Notes, Mail. The slot count passed on below still counts every slot.
    for (const auto& slot : matching.missing) {
        if (std::find(missing.begin(), missing.end(), slot.appName) == missing.end()) missing.push_back(slot.appName);
    }
    announceChange(notices::ChangeHUDEvent::Desk{static_cast<std::int64_t>(placed),
                                                 static_cast<std::int64_t>(matching.slotCount), std::move(missing)});
}

// --- Capture and editing -------------------------------------------------------

void AppStore::beginDeskCapture(const ids::Uuid& profileID) {
    const settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    // The windows are captured now and kept in the request, so the profile is untouched until
    // confirmDeskCapture() and changes on screen in the meantime do not alter what is saved.
    auto desk = desks::DeskCapture::from(live_.state() ? &*live_.state() : nullptr);
    if (!desk) {
        setNotice(L("There are no windows to capture. Turn Korvix on and open the windows you want."));
        return;
    }
    const bool replacing = profile->desk && profile->desk->slotCount() > 0;
    assign(deskCapture_,
           std::optional(profiles::DeskCaptureRequest{ids::Uuid::random(), profile->id, profile->displayName(),
                                                      std::move(*desk), replacing}),
           StoreField::deskCapture);
}

void AppStore::confirmDeskCapture(bool openApps) {
    if (!deskCapture_) return;
    const profiles::DeskCaptureRequest request = *deskCapture_;
    assign(deskCapture_, std::optional<profiles::DeskCaptureRequest>(), StoreField::deskCapture);
    settings::LayoutProfile* profile = profileWithID(request.profileID);
    if (profile == nullptr) return;
    desks::WorkDesk desk;
    desk.displays = request.desk.displays;
    if (openApps) desk.launch = request.desk.appIdentifiers();
    // The quit list is the one part carried over from the old desk, so it is read before
    // profile->desk is replaced. The confirmed flag comes from the capture, so consent given to
    // the old desk does not pass to the new one.
    desk.quit = profile->desk ? profile->desk->quit : std::vector<std::string>{};
    desk.applies = request.desk.applies;
    desk.confirmed = request.desk.confirmed;
    profile->desk = std::move(desk);
    announce(StoreField::settings);
    persist();
}

void AppStore::cancelDeskCapture() {
    assign(deskCapture_, std::optional<profiles::DeskCaptureRequest>(), StoreField::deskCapture);
}

void AppStore::removeDesk(const ids::Uuid& profileID) {
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    profile->desk.reset();
    announce(StoreField::settings);
    persist();
}

void AppStore::setDeskSlotTitle(const ids::Uuid& profileID, std::size_t display, std::size_t column,
                                std::size_t slot, const std::optional<std::string>& title) {
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    // Each index is checked before the next level is reached. A position that no longer exists
    // changes and announces nothing.
    if (profile->desk && display < profile->desk->displays.size() &&
        column < profile->desk->displays[display].columns.size() &&
        slot < profile->desk->displays[display].columns[column].slots.size()) {
        profile->desk->displays[display].columns[column].slots[slot].title = desks::DeskSlot::cleanTitle(title);
        announce(StoreField::settings);
    }
    persist();
}

runtime::Task<std::optional<std::string>> AppStore::currentDeskSlotTitle(ids::Uuid profileID, std::int64_t display,
                                                                         std::int64_t column, std::int64_t slot) {
    auto self = shared_from_this();
    const settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr || !profile->desk || !live_.state()) co_return std::nullopt;
    if (display < 0 || column < 0 || slot < 0) co_return std::nullopt;
    // Titles are cleared on a copy, so that a title already saved for the slot does not influence
    // which window is matched to it.
    desks::WorkDesk untitled = *profile->desk;
    for (auto& d : untitled.displays) {
        for (auto& c : d.columns) {
            for (auto& s : c.slots) s.title.reset();
        }
    }
    const engine_link::EngineState state = *live_.state();
    const auto matching = desks::DeskMatcher::match(untitled, &state, {});
    const auto d = static_cast<std::size_t>(display), c = static_cast<std::size_t>(column),
               s = static_cast<std::size_t>(slot);
    if (d >= matching.windowIDs.size() || c >= matching.windowIDs[d].size() || s >= matching.windowIDs[d][c].size() ||
        !matching.windowIDs[d][c][s]) {
        co_return std::nullopt;
    }
    const std::int64_t id = *matching.windowIDs[d][c][s];
    // Only the matched window is handed to the title reader, so no other window's title is read.
    std::vector<engine_link::EngineState::ManagedWindow> windows;
    for (const auto& window : state.windows) {
        if (window.id == id) {
            windows.push_back(window);
            break;
        }
    }
    if (windows.empty()) co_return std::nullopt;
    const auto read = environment_.desk.titles;
    auto reading = read(std::move(windows));
    const desks::WindowTitleMap titles = co_await std::move(reading);
    if (auto found = titles.find(id); found != titles.end()) co_return found->second;
    co_return std::nullopt;
}

void AppStore::addDeskApps(const ids::Uuid& profileID, profiles::DeskAppList list,
                           const std::vector<std::string>& identifiers) {
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    if (profile->desk) {
        // Only the chosen list is checked for duplicates, so an application may be in both.
        // Entries are taken in order until the list holds maxApps; invalid or repeated ones are
        // passed over without using up a place.
        auto& target = list == profiles::DeskAppList::launch ? profile->desk->launch : profile->desk->quit;
        for (const std::string& id : identifiers) {
            if (!dock::ProfileDock::isBundleIdentifier(id)) continue;
            if (std::find(target.begin(), target.end(), id) != target.end()) continue;
            if (target.size() >= desks::WorkDesk::maxApps) continue;
            target.push_back(id);
        }
        announce(StoreField::settings);
    }
    persist();
}

void AppStore::removeDeskApp(const ids::Uuid& profileID, profiles::DeskAppList list, std::string_view identifier) {
    settings::LayoutProfile* profile = profileWithID(profileID);
    if (profile == nullptr) return;
    if (profile->desk) {
        auto& target = list == profiles::DeskAppList::launch ? profile->desk->launch : profile->desk->quit;
        // The comparison uses a copy, so identifier may even be a view of an entry in this list,
        // which erasing would overwrite. An identifier that is not there changes nothing.
        std::erase(target, std::string(identifier));
        announce(StoreField::settings);
    }
    persist();
}

}  // namespace korvix_app::store
