// The Mac setup check as the store keeps it current: a debounced reading of
// the Mac off the main executor, turned into findings, the swipe fingers
// macOS leaves free and the rival window managers that run; the one-click
// fixes with what became of them, and their undo; and the clash of the
// overview hot key with macOS's input-source shortcuts.

#include <algorithm>
#include <cctype>
#include <set>
#include <variant>

#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/setup_check/mac_setup_reader.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using localization::L;
using logging::Log;
using setup_check::DefaultsRun;
using setup_check::SetupFinding;
using setup_check::SetupFix;
using setup_check::SetupOutcomes;

namespace {
// Seconds a reading waits, so that a burst of refreshes ends in one.
constexpr double setupCheckDebounce = 0.25;
// Seconds given to applications to quit before they are listed again.
constexpr double setupRecheckDelay = 1.5;
// Kept as the untranslated key; L looks it up where it is shown.
constexpr std::string_view changeRefused =
    "macOS did not accept the change. Open System Settings to change it yourself.";
constexpr std::string_view changeTakesEffectLater =
    "The change was saved. It takes effect after you log out and back in.";

// The same string keys the outcome maps and is saved in ignoredSetupFindings. Two findings of one
// kind therefore share an entry, and a changed raw value would no longer match what users have
// already ignored.
std::string setupKey(const SetupFinding& finding) { return std::string(SetupFinding::rawValue(finding.kind)); }

// An address the system can open: a scheme (a letter, then letters, digits,
// "+", "-" or "."), a colon and something after it.
bool isOpenableAddress(std::string_view address) {
    // The first colon ends the scheme: "ab:c" passes with colon 2, ":c" fails with colon 0, and
    // "ab:" fails because colon + 1 equals the size, 3.
    const std::size_t colon = address.find(':');
    if (colon == 0 || colon == std::string_view::npos || colon + 1 == address.size()) return false;
    // The cast matters: std::isalpha has undefined behaviour for a negative char, which a
    // non-ASCII byte can be.
    if (!std::isalpha(static_cast<unsigned char>(address.front()))) return false;
    for (char c : address.substr(0, colon)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // Covers the part after the colon as well: "ab:c d" fails at the space. Thanks to the cast,
    // bytes from 0x80 up compare as large numbers and pass.
    for (char c : address) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
    }
    return true;
}

std::string_view runName(DefaultsRun run) {
    // There is no default case, so a compiler can warn when a new result is left out.
    switch (run) {
        case DefaultsRun::done: return "done";
        case DefaultsRun::writeFailed: return "writeFailed";
        case DefaultsRun::restartFailed: return "restartFailed";
    }
    return "unknown";
}
}  // namespace

// Starts a reading whose result reaches applySetupSnapshot through setupCheckAfterDelay. The fixes
// below come back here, so their effect is judged by a fresh reading and not assumed.
void AppStore::refreshSetupFindings() {
    if (quitting_) return;
    // The applications are listed now, not after the pause; a burst of calls
    // makes one reading, the last call's.
    runtime::replace(setupCheckTask_,
                     runtime::spawn(executor(), setupCheckAfterDelay(weak_from_this(),
                                                                     environment_.runningBundleIdentifiers(),
                                                                     !immediateSetupChecks)));
}

// Locks the store twice, briefly: once to start the reading and once to apply it. Neither the
// pause nor the reading keeps the store alive.
runtime::Task<void> AppStore::setupCheckAfterDelay(std::weak_ptr<AppStore> weak, std::vector<std::string> running,
                                                   bool debounced) {
    if (debounced) co_await runtime::sleepFor(runtime::seconds(setupCheckDebounce));
    // The task is made under the lock but awaited outside it, hence the optional.
    std::optional<runtime::Task<setup_check::MacSetupSnapshot>> reading;
    if (auto store = weak.lock(); store && store->environment_.readSetup)
        reading.emplace(store->environment_.readSetup(std::move(running)));
    // With the store gone or no reader supplied, the earlier findings stay as they are.
    if (!reading) co_return;
    // A newer call cancels this task while it waits: its reading is dropped.
    const setup_check::MacSetupSnapshot snapshot = co_await std::move(*reading);
    if (auto store = weak.lock()) store->applySetupSnapshot(snapshot);
}

// Derives findings, free fingers and rivals from one snapshot, so the three agree with each other.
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
    // Settled against the new findings first, because the next line moves them away.
    setSetupOutcomes(setupOutcomes_.settled(findings));
    assign(setupFindings_, std::move(findings), StoreField::setupFindings);
}

// The outcome changes in this file pass through here: the callers copy setupOutcomes_, edit the
// copy and hand it back whole, so that one assignment covers the entire edit.
void AppStore::setSetupOutcomes(SetupOutcomes outcomes) {
    assign(setupOutcomes_, std::move(outcomes), StoreField::setupOutcomes);
}

// Open findings come first, then the ones already fixed.
std::vector<SetupFinding> AppStore::setupRows() const {
    std::vector<SetupFinding> rows = setupFindings_;
    rows.insert(rows.end(), setupOutcomes_.fixed.begin(), setupOutcomes_.fixed.end());
    return rows;
}

// Carries out the chosen kind of fix. Most kinds act at once; WriteDefaults only marks the finding
// as working and finishes later in writeSetupDefaults. Each branch has to hand the edited outcomes
// back, or the erased failure would stay on show.
void AppStore::performSetupFix(const SetupFix& fix, const SetupFinding& finding) {
    const std::string key = setupKey(finding);
    // Trying again drops an old failure, whatever the fix.
    SetupOutcomes outcomes = setupOutcomes_;
    outcomes.failed.erase(key);
    // Moves outcomes away, so a branch may call it once and must not use outcomes afterwards.
    const auto attempted = [&] {
        outcomes.attempted.insert_or_assign(key, finding);
        setSetupOutcomes(std::move(outcomes));
    };
    std::visit(
        [&](const auto& action) {
            using Action = std::decay_t<decltype(action)>;
            if constexpr (std::is_same_v<Action, SetupFix::OpenSettings>) {
                attempted();
                // An address that fails the test is not opened, yet the attempt stays recorded.
                if (isOpenableAddress(action.url)) environment_.open(action.url);
            } else if constexpr (std::is_same_v<Action, SetupFix::Quit>) {
                attempted();
                // A normal quit request each, never a forced one.
                for (const auto& bundleIdentifier : action.bundleIdentifiers) environment_.desk.terminate(bundleIdentifier);
                Log::app().info("Mac setup: asked {} apps to quit", action.bundleIdentifiers.size());
                // Quitting takes time, and a reading made now would still list the applications.
                // They are listed 1.5 seconds later.
                recheckSoon();
            } else if constexpr (std::is_same_v<Action, SetupFix::Ignore>) {
                setSetupOutcomes(std::move(outcomes));
                // No attempt is recorded: an ignored finding goes without a "Fixed" row.
                updateSettings([&](settings::PersistedSettings& s) {
                    // Ignoring the same finding twice must not add a second entry to the saved
                    // list.
                    if (std::ranges::find(s.ignoredSetupFindings, key) == s.ignoredSetupFindings.end())
                        s.ignoredSetupFindings.push_back(key);
                });
                Log::app().info("Mac setup: ignored {}", key);
                refreshSetupFindings();
            } else if constexpr (std::is_same_v<Action, SetupFix::UseModifierScroll>) {
                attempted();
                // Both switches change in one copy, so updateConfiguration sees no state with
                // gestures and modifier scroll both on or both off in between.
                settings::AppConfiguration configuration = settings_.configuration;
                configuration.modifierScroll = true;
                configuration.trackpadGestures = false;
                updateConfiguration(configuration);
                Log::app().info("Mac setup: trackpad gestures off, modifier scroll on");
                refreshSetupFindings();
            } else if constexpr (std::is_same_v<Action, SetupFix::SetGestureFingers>) {
                attempted();
                settings::AppConfiguration configuration = settings_.configuration;
                configuration.gestureFingers = action.fingers;
                updateConfiguration(configuration);
                Log::app().info("Mac setup: gesture fingers set to {}", action.fingers);
                refreshSetupFindings();
            } else {
                // A new kind of fix without its own branch stops the build here instead of being
                // treated as a defaults write.
                static_assert(std::is_same_v<Action, SetupFix::WriteDefaults>);
                // The value before the change, kept for the undo. It stays empty when no
                // preference domains are supplied, and undoArguments receives it in that form.
                std::optional<bool> previous;
                if (auto* domains = environment_.preferenceDomains) {
                    // Synchronized first, so the read sees the current value, and read before the
                    // write starts, since the old value is lost afterwards.
                    domains->synchronize(action.change.domain);
                    previous = setup_check::MacSetupReader::boolean(*domains, action.change.key,
                                                                    action.change.domain);
                }
                // Set before the tool runs; the record callback in writeSetupDefaults takes it out
                // again, whether the write succeeds or fails.
                outcomes.working.insert(key);
                setSetupOutcomes(std::move(outcomes));
                writeSetupDefaults(finding, action, previous);
            }
        },
        fix.action);
}

// Starts the tool and leaves the bookkeeping to record, which captures by value because it runs
// after this function has returned.
void AppStore::writeSetupDefaults(SetupFinding finding, SetupFix::WriteDefaults write, std::optional<bool> previous) {
    auto record = [finding, write, previous](AppStore& store, DefaultsRun result) {
        const std::string key = setupKey(finding);
        // Copied when the tool has finished, not when it started, so outcomes of other findings
        // changed meanwhile are kept.
        SetupOutcomes outcomes = store.setupOutcomes_;
        outcomes.working.erase(key);
        // Only a failed write counts as a failure. With restartFailed the value has been saved, so
        // the attempt and its undo are recorded just as for done.
        if (result == DefaultsRun::writeFailed) {
            outcomes.failed.insert_or_assign(key, L(changeRefused));
        } else {
            outcomes.attempted.insert_or_assign(key, finding);
            outcomes.undo.insert_or_assign(key, SetupOutcomes::Undo{write.change, previous, write.restartWindowManager});
        }
        store.setSetupOutcomes(std::move(outcomes));
        // True even after a failed write, so that the findings are read again.
        return true;
    };
    runtime::spawn(executor(), changeSetupDefaults(weak_from_this(), write.change.writeArguments(),
                                                   write.restartWindowManager, std::move(record)));
}

// Does nothing for a finding without a recorded undo, such as one answered by quitting
// applications.
void AppStore::undoSetupFix(const SetupFinding& finding) {
    const std::string key = setupKey(finding);
    const auto found = setupOutcomes_.undo.find(key);
    if (found == setupOutcomes_.undo.end()) return;
    auto record = [key](AppStore& store, DefaultsRun result) {
        if (result == DefaultsRun::writeFailed) {
            // The fix stays recorded and can be undone again.
            store.setNotice(L(changeRefused));
            // Stops changeSetupDefaults here: nothing changed, so there is nothing to read again.
            return false;
        }
        SetupOutcomes outcomes = store.setupOutcomes_;
        outcomes.undo.erase(key);
        // The fixed row goes together with the undo and the attempt; otherwise setupRows would go
        // on listing a fix that has been taken back.
        std::erase_if(outcomes.fixed, [&](const SetupFinding& f) { return SetupFinding::rawValue(f.kind) == key; });
        outcomes.attempted.erase(key);
        store.setSetupOutcomes(std::move(outcomes));
        return true;
    };
    // The reference into the map is read while the arguments are built, before record can run and
    // erase the entry.
    const SetupOutcomes::Undo& undo = found->second;
    runtime::spawn(executor(), changeSetupDefaults(weak_from_this(), undo.change.undoArguments(undo.previous),
                                                   undo.restartWindowManager, std::move(record)));
}

// The common path of fix and undo: runs the tool, passes the result to record, and goes on to the
// notice and a new reading only if record returns true. If the store is gone by then, the result
// is dropped.
runtime::Task<void> AppStore::changeSetupDefaults(std::weak_ptr<AppStore> weak, std::vector<std::string> arguments,
                                                  bool restartWindowManager,
                                                  std::function<bool(AppStore&, DefaultsRun)> record) {
    std::optional<runtime::Task<DefaultsRun>> running;
    if (auto store = weak.lock())
        running.emplace(runDefaults(store->environment_.runTool, std::move(arguments), restartWindowManager));
    if (!running) co_return;
    const DefaultsRun result = co_await std::move(*running);
    auto store = weak.lock();
    if (!store || !record(*store, result)) co_return;
    // The value is stored but the window manager was not restarted, so the change is reported as
    // delayed, not refused.
    if (result == DefaultsRun::restartFailed) store->setNotice(L(changeTakesEffectLater));
    store->refreshSetupFindings();
}

// Touches no member of the store; tool and arguments come by value, so a run can finish after the
// store has gone.
runtime::Task<DefaultsRun> AppStore::runDefaults(setup_check::SetupFixRunner::Tool tool,
                                                 std::vector<std::string> arguments, bool restartWindowManager) {
    std::string line;
    // Joined for the log alone, {"a", "b"} giving "a b", and before the arguments are moved into
    // the runner.
    for (const auto& argument : arguments) line += (line.empty() ? "" : " ") + argument;
    Log::app().info("Mac setup: defaults {}", line);
    // Reported as a failed write, so the user gets the same advice to make the change by hand.
    if (!tool) co_return DefaultsRun::writeFailed;
    const DefaultsRun result =
        co_await setup_check::SetupFixRunner::run(std::move(arguments), restartWindowManager, std::move(tool));
    if (result != DefaultsRun::done) Log::app().error("Mac setup: {}", runName(result));
    co_return result;
}

void AppStore::recheckSoon() {
    // The weak pointer is a parameter, not a capture: parameters are kept in the coroutine frame,
    // while the temporary lambda and its captures would be gone before the sleep ends.
    runtime::spawn(executor(), [](std::weak_ptr<AppStore> weak) -> runtime::Task<void> {
        co_await runtime::sleepFor(runtime::seconds(setupRecheckDelay));
        if (auto store = weak.lock()) store->refreshSetupFindings();
    }(weak_from_this()));
}

void AppStore::refreshOverviewClash() {
    std::optional<catalog::InputSourceShortcuts::Clash> clash;
    // A hot key that cannot be parsed leaves clash empty, which also clears an earlier warning.
    if (const auto chord = keys::KeyChord::parsing(settings_.overviewHotkey))
        clash = catalog::InputSourceShortcuts::clash(*chord, *systemShortcuts_);
    assign(overviewClashCache_, std::move(clash), StoreField::overviewClashCache);
}

}  // namespace korvix_app::store
