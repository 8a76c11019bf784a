// What the store keeps in step outside the engine: the application's global
// hot keys, the overlays over the managed windows with the lingering minimap
// and the tab titles, the cheat sheet, and automation verbs.

#include <algorithm>

#include "app/core/automation/scripting_bridge.h"
#include "app/core/engine_link/engine_document.h"
#include "app/core/logging/log.h"
#include "app/core/overlays/minimap_policy.h"
#include "app/core/overlays/panel_policies.h"
#include "app/core/store/app_store.h"
#include "app/core/store/app_store_parts.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using catalog::HotkeyPlan;
using logging::Log;

namespace {

// A little past the minimap's own linger, so the refresh finds it expired.
constexpr double minimapLinger = overlays::MinimapPolicy::linger + 0.05;
// Least time in seconds between the starts of two title reads, however often the overlays refresh.
constexpr double titleReadInterval = 1.5;

// These two tests name the actions that performAutomation refuses when the engine's state does not
// report support for them.
bool isFixedLayoutAction(std::string_view action) { return action == "set-layout" || action == "reset-layout"; }
bool isLayoutFocusAction(std::string_view action) { return action == "toggle-focus" || action == "exit-focus"; }

}  // namespace

// Registers and unregisters only the difference between what is held and what is wanted. During a
// recording the wanted set is empty, so all of them are released; the call after the last hold
// ends registers them again.
void AppStore::syncHotkeys() {
    // Set aside while a chord field records: a chord of ours is recorded there, not obeyed.
    const auto wanted = keyHolds_ > 0 ? std::set<catalog::HotkeyAssignment>{}
                                      : HotkeyPlan::wanted(settings_.cheatSheetHotkey, settings_.overviewHotkey,
                                                           settings_.undoHotkey, settings_.profiles);
    const auto changes = HotkeyPlan::changes(registeredHotkeys_, wanted);
    if (changes.remove.empty() && changes.add.empty()) return;
    std::set<std::string> failures = hotkeyFailures_;
    // Removal goes first: a changed chord appears as an old and a new assignment with the same id,
    // and the old one must be released before the new one is registered.
    for (const auto& assignment : changes.remove) {
        environment_.hotkeys->unregister(assignment.id);
        registeredHotkeys_.erase(assignment);
        // A hot key set aside keeps its failure until it is tried again.
        if (keyHolds_ == 0) failures.erase(assignment.id);
    }
    std::weak_ptr<AppStore> weak = weak_from_this();
    for (const auto& assignment : changes.add) {
        const auto chord = keys::KeyChord::parsing(assignment.chord);
        // An unreadable chord is neither registered nor marked as failed, so the next sync meets
        // it again.
        if (!chord) continue;
        const bool accepted = environment_.hotkeys->registerHotKey(assignment.id, *chord, [weak, id = assignment.id] {
            if (auto store = weak.lock()) store->hotkeyPressed(id);
        });
        // A refused hot key counts as registered: it is not tried again until its chord changes.
        registeredHotkeys_.insert(assignment);
        if (accepted)
            failures.erase(assignment.id);
        else
            failures.insert(assignment.id);
        Log::hotkeys().info("hotkey {} registered: {}", assignment.id, accepted);
    }
    // Assigned once at the end, so observers see the finished set and not the steps between.
    assign(hotkeyFailures_, std::move(failures), StoreField::hotkeyFailures);
}

// Returns a token whose release ends the hold. The caller must keep it, as a discarded token ends
// the hold at once. It holds a null pointer, so testing it as a condition yields false, yet its
// deleter still runs. With two fields recording, the count goes 1, 2, 1, 0, and keyHoldChanged
// runs at the first 1 and at 0.
std::shared_ptr<void> AppStore::holdKeysForRecording() {
    if (++keyHolds_ == 1) keyHoldChanged();
    std::weak_ptr<AppStore> weak = weak_from_this();
    return std::shared_ptr<void>(nullptr, [weak](void*) {
        if (auto store = weak.lock(); store && --store->keyHolds_ == 0) store->keyHoldChanged();
    });
}

void AppStore::keyHoldChanged() {
    syncHotkeys();
    // One teller at a time, until the engine heard the latest word: a field
    // that stops as the next starts sends no stale word after the new one.
    if (tellingKeyHold_) return;
    tellingKeyHold_ = true;
    startTask([](AppStore& store) { return store.tellEngineKeyHold(); });
}

runtime::Task<void> AppStore::tellEngineKeyHold() {
    auto self = shared_from_this();
    // Compares again after each reply. If the hold ends while true is being sent, the next round
    // sends false; if it ends and begins again within that wait, nothing more is sent.
    while (keyHoldTold_ != (keyHolds_ > 0) && !quitting_) {
        const bool held = keyHolds_ > 0;
        // Recorded before the wait, not after: engineStarted may reset it to false meanwhile, and
        // a later write would hide that the new engine has not been told.
        keyHoldTold_ = held;
        // Without an engine nobody takes the keys; a failed word is logged, not retried.
        if (!live_.connected()) continue;
        korvix::json::Object args;
        args.set("recording", korvix::json::Value(held));
        if (auto reply = co_await engine_->request("chord-recording", std::move(args), 2); !reply)
            Log::engine().info("chord-recording {} not told: {}", held, reply.error().errorDescription());
    }
    // No wait lies between the loop's last comparison and this line, so a change cannot slip in
    // unsent while the flag is still up.
    tellingKeyHold_ = false;
}

void AppStore::hotkeyPressed(const std::string& id) {
    if (id == HotkeyPlan::cheatSheetID) {
        toggleCheatSheet();
    } else if (id == HotkeyPlan::overviewID) {
        overview().toggle(*this);
    } else if (id == HotkeyPlan::undoID) {
        // This path does not go through perform, so it makes its own checks before undoing.
        if (canUndo() && live_.running()) startTask([](AppStore& store) { return parts::ignoringResult(store.undo()); });
    } else {
        // Ids are built by the same function for each profile and compared; a press whose profile
        // no longer exists matches nothing and is ignored.
        for (const auto& profile : settings_.profiles) {
            if (HotkeyPlan::profileID(profile.id) == id) {
                applyProfile(profile, false);
                return;
            }
        }
    }
}

void AppStore::toggleCheatSheet() {
    std::weak_ptr<AppStore> weak = weak_from_this();
    cheatSheet().toggle(settings_.configuration.shortcuts, settings_.configuration.reducedMotion,
                        live_.state() ? &*live_.state() : nullptr, [weak] {
                            if (auto store = weak.lock()) store->refreshOverlays();
                        });
}

// Depends on the time since lastNavigation_, which apply stamps when the focused window or the
// window order changes.
bool AppStore::minimapVisible() const {
    return overlays::MinimapPolicy::isVisible(settings_.minimapMode, lastNavigation_, now());
}

// Brings the overlays in line with the present state and settings; apply calls it for each state
// it accepts, so it must stay cheap and repeatable.
void AppStore::refreshOverlays() {
    if (quitting_) return;
    const auto& state = live_.state();
    if (overview().isShowing() &&
        overlays::OverviewLifecycle::shouldClose(state && state->running, state && state->paused))
        overview().close();
    const bool visible = minimapVisible();
    const bool clickable = overlays::MinimapPolicy::acceptsClicks(settings_.minimapMode);
    overlays().setReducedMotion(settings_.configuration.reducedMotion);
    overlays().update(live_.state() ? &*live_.state() : nullptr, visible, clickable, titles_);
    // The earlier timer is dropped, so one is pending at most. Only the navigating mode hides the
    // minimap by time, hence only it needs a later refresh.
    lingerTask_.cancel();
    if (settings_.minimapMode == settings::MinimapMode::navigating && visible)
        lingerTask_ = runtime::spawn(executor(), lingerThenRefresh(weak_from_this()));
    fetchTitlesIfNeeded();
}

runtime::Task<void> AppStore::lingerThenRefresh(std::weak_ptr<AppStore> weak) {
    // The store is locked after the sleep, so a waiting timer does not keep it alive.
    co_await runtime::sleepFor(runtime::seconds(minimapLinger));
    if (auto store = weak.lock()) store->refreshOverlays();
}

void AppStore::fetchTitlesIfNeeded() {
    if (!live_.running() || !environment_.readTitles) return;
    const auto& state = *live_.state();
    // Only windows that share a tabbed group with at least one other are read; a group of one has
    // no tabs to label.
    std::set<std::int64_t> tabbed;
    if (state.groups) {
        for (const auto& group : *state.groups)
            if (group.tabbed && group.windowIds.size() > 1) tabbed.insert(group.windowIds.begin(), group.windowIds.end());
    }
    if (tabbed.empty()) return;
    // After a read started at 10.0 s, a refresh at 11.0 s returns here and one at 11.6 s reads
    // again. No timer is set, so a skipped read waits for the next refresh.
    if (lastTitleFetch_ && now() - *lastTitleFetch_ < runtime::seconds(titleReadInterval)) return;
    lastTitleFetch_ = now();
    std::vector<engine_link::EngineState::ManagedWindow> windows;
    for (const auto& window : state.windows)
        if (tabbed.contains(window.id)) windows.push_back(window);
    // The lambda captures nothing and takes its values as parameters: parameters live in the
    // coroutine's frame, whereas captures would go with the temporary lambda at the first
    // suspension.
    runtime::spawn(executor(), [](std::weak_ptr<AppStore> weak, runtime::Task<WindowTitles> read) -> runtime::Task<void> {
        WindowTitles titles = co_await std::move(read);
        auto store = weak.lock();
        if (!store || titles == store->titles_) co_return;
        store->titles_ = std::move(titles);
        if (store->quitting_) co_return;
        const bool clickable = overlays::MinimapPolicy::acceptsClicks(store->settings_.minimapMode);
        // Updates the overlays directly, as refreshOverlays would also restart the linger timer
        // and ask for titles again.
        store->overlays().update(store->live_.state() ? &*store->live_.state() : nullptr, store->minimapVisible(),
                                 clickable, store->titles_);
    }(weak_from_this(), environment_.readTitles(std::move(windows))));
}

runtime::Task<AutomationOutcome> AppStore::performAutomation(automation::KorvixDeepLink::Command command) {
    auto self = shared_from_this();
    if (quitting_) co_return AutomationOutcome::quitting;
    if (!live_.running()) co_return AutomationOutcome::notRunning;
    if (busyOperations_ > 0) co_return AutomationOutcome::busy;
    const std::string& action = command.action();
    if ((isFixedLayoutAction(action) && !supportsFixedLayouts()) ||
        (isLayoutFocusAction(action) && !supportsLayoutFocus()))
        co_return AutomationOutcome::unsupported;
    if (!automation::ScriptingBridge::namesKnownDisplay(command, *this)) co_return AutomationOutcome::unknownDisplay;
    const std::uint64_t management = managementEpoch.value();
    // Leaves before the edits below are discarded, so an undo does not take this path's reset of
    // the pending configuration.
    if (command.verb() == "undo") co_return co_await undo() ? AutomationOutcome::performed : AutomationOutcome::failed;

    // The verb replaces an edit still waiting to be sent. The epoch is renewed before it is read,
    // so older configuration work is outdated while this command holds the current value.
    saveTask_.cancel();
    configurationEpoch.renew();
    pendingConfiguration_.reset();
    const std::uint64_t configuration = configurationEpoch.value();
    std::function<runtime::Task<AutomationOutcome>()> step = [self, command, management, configuration] {
        return parts::keepingAlive(self, self->automationStep(command, management, configuration));
    };
    auto outcome = co_await configurationQueue_.run(std::move(step));
    // An empty result means the queue did not deliver an outcome for this step, which is reported
    // as superseded.
    co_return outcome.value_or(AutomationOutcome::superseded);
}

// Repeats the checks of performAutomation because the step may have waited in the queue while the
// engine stopped or another edit took over. Both epochs must still be the ones noted when the
// command came in.
runtime::Task<AutomationOutcome> AppStore::automationStep(automation::KorvixDeepLink::Command command,
                                                          std::uint64_t management, std::uint64_t configuration) {
    if (quitting_) co_return AutomationOutcome::quitting;
    if (!epochsHold(management, configuration)) co_return AutomationOutcome::superseded;
    if (!live_.running()) co_return AutomationOutcome::notRunning;
    if (busyOperations_ > 0) co_return AutomationOutcome::busy;
    const bool sent = co_await this->command(command.action(), command.engineArguments());
    // Verbs such as set-layout change the engine's configuration directly.
    if (!quitting_ && epochsHold(management, configuration)) adoptEngineConfiguration();
    // The configuration is adopted above even when the command failed; the outcome depends on the
    // sending alone.
    co_return sent ? AutomationOutcome::performed : AutomationOutcome::failed;
}

void AppStore::startAutomation(automation::KorvixDeepLink::Command command) {
    startTask([command](AppStore& store) -> runtime::Task<void> {
        // Store and command are passed as parameters to keep them in the inner coroutine's frame.
        // The caller gets no result, so an outcome other than performed shows up in the log alone.
        return [](AppStore& s, automation::KorvixDeepLink::Command c) -> runtime::Task<void> {
            const AutomationOutcome outcome = co_await s.performAutomation(c);
            if (outcome != AutomationOutcome::performed)
                Log::app().info("automation {} not performed ({})", c.verb(), static_cast<int>(outcome));
        }(store, command);
    });
}

bool AppStore::supportsFixedLayouts() const { return live_.state() && live_.state()->supportsFixedLayouts(); }
bool AppStore::supportsLayoutFocus() const { return live_.state() && live_.state()->supportsLayoutFocus(); }

// Accepts displays that are not connected now as long as the settings remember them.
bool AppStore::knowsDisplay(std::int64_t displayID) const {
    if (live_.state()) {
        for (const auto& display : live_.state()->displays)
            if (display.id == displayID) return true;
    }
    const std::string key = std::to_string(displayID);
    const settings::AppConfiguration& configuration = settings_.configuration;
    if (configuration.enabledDisplays.contains(key) || configuration.displayAxes.contains(key)) return true;
    // Keyed by the display, or by one of its Spaces ("<display>:<Space>").
    const auto remembers = [&key](const auto& map) {
        // The colon keeps ids apart: for display 1, "1" and "1:5" match, but "12" and "12:5" do
        // not.
        return std::any_of(map.begin(), map.end(),
                           [&key](const auto& entry) { return entry.first == key || entry.first.starts_with(key + ":"); });
    };
    return remembers(configuration.displayLayouts) || remembers(configuration.workspaceLayouts) ||
           remembers(configuration.workspaceAxes);
}

}  // namespace korvix_app::store
