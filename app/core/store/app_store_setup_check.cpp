// The Mac setup check as the store keeps it current: a debounced reading of
// the Mac off the main executor, turned into findings, the swipe fingers
// macOS leaves free and the rival window managers that run; and the clash of
// the overview hot key with macOS's input-source shortcuts.

#include <set>

#include "app/core/keys/key_chord.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"

namespace korvix_app::store {

namespace {
constexpr double setupCheckDebounce = 0.25;
}  // namespace

void AppStore::refreshSetupFindings() {
    if (quitting_) return;
    // The applications are listed now, not after the pause; a burst of calls
    // makes one reading, the last call's.
    runtime::replace(setupCheckTask_, runtime::spawn(executor(), setupCheckAfterDelay(
                                                                     weak_from_this(),
                                                                     environment_.runningBundleIdentifiers())));
}

runtime::Task<void> AppStore::setupCheckAfterDelay(std::weak_ptr<AppStore> weak, std::vector<std::string> running) {
    co_await runtime::sleepFor(runtime::seconds(setupCheckDebounce));
    std::optional<runtime::Task<setup_check::MacSetupSnapshot>> reading;
    if (auto store = weak.lock(); store && store->environment_.readSetup)
        reading.emplace(store->environment_.readSetup(std::move(running)));
    if (!reading) co_return;
    // A newer call cancels this task while it waits: its reading is dropped.
    const setup_check::MacSetupSnapshot snapshot = co_await std::move(*reading);
    if (auto store = weak.lock()) store->applySetupSnapshot(snapshot);
}

void AppStore::applySetupSnapshot(const setup_check::MacSetupSnapshot& snapshot) {
    const settings::AppConfiguration& configuration = settings_.configuration;
    const bool vertical = configuration.usesVerticalAxis();
    const std::set<std::string, std::less<>> ignored(settings_.ignoredSetupFindings.begin(),
                                                      settings_.ignoredSetupFindings.end());
    auto findings = setup_check::MacSetupCheck::findings(snapshot, configuration.trackpadGestures,
                                                         configuration.gestureFingers, vertical, ignored);
    assign(trackpadAvailability_, setup_check::TrackpadFingers::availability(snapshot, vertical),
           StoreField::trackpadAvailability);
    assign(conflicts_,
           setup_check::CompetitorCatalog::running(snapshot.runningBundleIdentifiers, snapshot.runningProcessNames),
           StoreField::conflicts);
    assign(setupFindings_, std::move(findings), StoreField::setupFindings);
}

void AppStore::refreshOverviewClash() {
    std::optional<catalog::InputSourceShortcuts::Clash> clash;
    if (const auto chord = keys::KeyChord::parsing(settings_.overviewHotkey))
        clash = catalog::InputSourceShortcuts::clash(*chord, *systemShortcuts_);
    assign(overviewClashCache_, std::move(clash), StoreField::overviewClashCache);
}

}  // namespace korvix_app::store
