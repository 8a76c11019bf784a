/*
 * Builds the application's central store, keeps its observable fields, saves its settings and
 * creates its on-screen controllers when first needed. make() allocates the store and then fills
 * it from the environment and the settings on disk. An edit through updateSettings() replaces the
 * settings and calls persist(), which hands the encoded document to a file writer and then
 * refreshes hot keys and overlays. Errors end up in the banner or in the fatal message. Callbacks
 * given to the writer and the overlays hold the store weakly, and the commands they start run as
 * tasks on the main executor.
 */
#include "app/core/store/app_store.h"

#include <cmath>

#include "app/core/desks/display_arrangement.h"
#include "app/core/engine_link/engine_document.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/main_bundle.h"
#include "app/core/localization/app_languages.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/settings_window/settings_shell_model.h"
#include "app/core/store/app_store_parts.h"
#include "app/core/system_shortcuts/system_shortcut_readers.h"
#include "base/spdlog.h"

namespace korvix_app::store {

using localization::L;
using logging::Log;
using engine_link::StatusBanner;

namespace {

// Controllers for a program that shows none of them.
struct SilentCheatSheet final : CheatSheetPresenting {
    void toggle(const std::vector<settings::ShortcutBinding>&, bool, const engine_link::EngineState*,
                std::function<void()>) override {}
    void hide() override {}
};
// Toggling opens nothing, so isShowing() stays false.
struct SilentOverview final : StripOverviewPresenting {
    bool isShowing() const override { return false; }
    void close() override {}
    void toggle(AppStore&) override {}
};
struct SilentChangeNotices final : ChangeNoticePresenting {
    void show(const notices::ChangeHUDEvent&, const engine_link::EngineState*, bool, runtime::WallTime) override {}
    void hide() override {}
};
struct SilentCoach final : CoachPresenting {
    void hide() override {}
};

}  // namespace

// persist(), overlays() and startTask() call weak_from_this() or shared_from_this(), which need a
// shared pointer that already owns the store. The constructor therefore only sets members, and
// construct() does the rest once that pointer exists.
std::shared_ptr<AppStore> AppStore::make(std::filesystem::path directory, AppEnvironment environment) {
    std::shared_ptr<AppStore> store(new AppStore(std::move(directory), std::move(environment)));
    store->construct();
    return store;
}

// engine_ and repository_ are built from the members, since the parameters have been moved from.
// Members initialise in the order the class declares them, so directory_ and environment_ must be
// declared before these two.
AppStore::AppStore(std::filesystem::path directory, AppEnvironment environment)
    : directory_(std::move(directory)),
      environment_(std::move(environment)),
      engine_(environment_.engine),
      repository_(directory_),
      live_(identity::AppIdentity::bundleID()) {}

void AppStore::construct() {
    // When the application may not touch the system, a reader supplied by the environment is
    // ignored as well.
    systemShortcuts_ = environment_.touchesSystem ? environment_.systemShortcuts : nullptr;
    if (!systemShortcuts_) systemShortcuts_ = std::make_shared<system_shortcuts::NoSystemShortcuts>();
    trust_ = identity::AccessibilityTrust(environment_.isTrusted());
    const LoginItemStatus status = environment_.loginItemStatus();
    // A login item that waits for approval counts as off; the second flag tells it apart from one
    // that was never registered.
    launchAtLogin_ = status == LoginItemStatus::enabled;
    loginItemNeedsApproval_ = status == LoginItemStatus::requiresApproval;
    if (auto loaded = repository_.load()) {
        settings_ = std::move(*loaded);
    } else {
        settings_ = settings::PersistedSettings{};
        banner_ = StatusBanner::make(
            StatusBanner::Severity::warning,
            L("Settings could not be read. A backup of your original settings has been preserved.") + " " +
                loaded.error().description);
    }
    // Sets the first fallback for persist(), which writes this configuration when the current one
    // does not validate.
    lastValidConfiguration_ = settings_.configuration;
    lastArrangement_ = currentArrangement();
    std::shared_ptr<dock::DockStore> dockStore = environment_.dockStore;
    // A store given by the environment wins. Without preference domains the inert Dock is used
    // even when the application may touch the system.
    if (!dockStore && environment_.touchesSystem && environment_.preferenceDomains) {
        dockStore = std::make_shared<dock::SystemDockStore>(*environment_.preferenceDomains, environment_.dockMachine);
    }
    if (!dockStore) dockStore = std::make_shared<dock::InertDockStore>();
    const runtime::Clock* clock = environment_.clock;
    // The lambda copies the clock pointer and not the store, so the clock must live as long as the
    // Dock manager.
    dock_ = std::make_shared<dock::DockManager>(std::move(dockStore),
                                                directory_ / std::string(dock::DockManager::backupFileName),
                                                [clock] { return clock->wallNow(); });
    dockBackupDate_ = dock_->backupDate();
    localization::AppLanguages::select(settings_.language);
}

AppStore::~AppStore() {
    destroying_ = true;
    for (auto* task : {&monitor_, &health_, &restartTask_, &saveTask_, &setupCheckTask_, &screenTask_, &lingerTask_,
                       &deskTask_, &lastDeskReplayTask_})
        task->cancel();
    if (lastDeskWriter_) (void)lastDeskWriter_->flush();
    if (environment_.notifications) {
        for (auto token : notificationObservers_) environment_.notifications->removeObserver(token);
    }
    // A write that fails now has been logged by the writer; nobody is left to tell.
    if (settingsWriter_) (void)settingsWriter_->flush();
}

// --- Observable fields -------------------------------------------------------

void AppStore::setSettings(settings::PersistedSettings settings) {
    assign(settings_, std::move(settings), StoreField::settings);
}

// Replaces the configuration alone and leaves the other settings as they are. Nothing is saved
// here; a caller that wants it on disk must also call persist().
void AppStore::setConfiguration(const settings::AppConfiguration& configuration) {
    if (settings_.configuration == configuration) return;
    settings_.configuration = configuration;
    announce(StoreField::settings);
}

void AppStore::setBanner(std::optional<StatusBanner> banner) { assign(banner_, std::move(banner), StoreField::banner); }
void AppStore::dismissBanner() { setBanner(std::nullopt); }
void AppStore::acknowledgeFatalMessage() {
    assign(fatalMessage_, std::optional<std::string>(), StoreField::fatalMessage);
}
void AppStore::setBusy(int busy) { assign(busyOperations_, busy, StoreField::busyOperations); }
void AppStore::setLastAction(std::string action) { assign(lastAction_, std::move(action), StoreField::lastAction); }
void AppStore::setNotice(std::optional<std::string> notice) { assign(notice_, std::move(notice), StoreField::notice); }
void AppStore::setSelectedSection(settings_index::SettingsSectionID section) {
    assign(selectedSection_, section, StoreField::selectedSection);
}

void AppStore::openSection(settings_index::SettingsSectionID section) {
    setSelectedSection(section);
    const std::string search = settingsNavigation_.search();
    if (search.empty()) return;
    const auto matches = settings_index::SettingsIndex::search(
        search, [](std::string_view key) { return localization::L(key); }, settings_.configuration.layoutMode);
    // A search that would hide the section just opened is cleared; one that still shows it stays.
    if (settings_window::shownSections({section}, search, matches).empty()) settingsNavigation_.setSearch("");
}

// --- Trust -------------------------------------------------------------------

Readiness AppStore::readiness() const {
    // The application's own permission is checked first, so refusals count only once it is
    // granted: trusted with 0 refusals is ready, with 1 it is accessibilityRefused.
    if (!trust_.hostTrusted) return Readiness::needsAccessibility;
    return trust_.refusals == 0 ? Readiness::ready : Readiness::accessibilityRefused;
}

void AppStore::setAccessibilityGranted(bool granted) {
    // A repeated answer changes nothing and announces nothing, so this can be called on every
    // check.
    if (granted == trust_.hostTrusted) return;
    trust_.observeHost(granted);
    announce(StoreField::trust);
}

// --- Settings ----------------------------------------------------------------

void AppStore::persist() {
    if (!settingsWriter_) {
        // The failure callback may run on the file queue, so it only logs there and posts the
        // message to the main executor, where the store lives. When the destructor flushes, the
        // weak pointer no longer locks, so a last failure is logged and goes no further.
        std::weak_ptr<AppStore> weak = weak_from_this();
        runtime::Executor& main = executor();
        settingsWriter_ = repository_.makeSettingsWriter(fileQueue(), [weak, &main](const korvix::Error& error) {
            Log::settings().error("settings not written: {}", error.message);
            main.post([weak, message = error.message] {
                if (auto store = weak.lock()) store->settingsWriteFailed(message);
            });
        });
    }
    // An invalid configuration does not hold back the rest of the document:
    // the last valid configuration is written in its place.
    settings::PersistedSettings document = settings_;
    if (auto valid = document.configuration.validated(); !valid) {
        report(valid.error());
        // Only the copy is changed: settings_ keeps the invalid edit, and each later persist()
        // reports it again until it validates.
        document.configuration = lastValidConfiguration_;
    }
    // Only encoding errors show up here; a failed write is reported later through the writer's
    // callback.
    if (auto bytes = repository_.encode(document))
        settingsWriter_->submit(std::move(*bytes));
    else
        report(bytes.error());
    // Done even when encoding failed, so hot keys and overlays do not wait for a successful save.
    syncHotkeys();
    refreshOverlays();
}

// The change is made on a copy and compared as a whole, so a callback that sets a value and puts
// it back causes neither an announcement nor a write.
void AppStore::updateSettings(const std::function<void(settings::PersistedSettings&)>& change) {
    settings::PersistedSettings next = settings_;
    change(next);
    if (next == settings_) return;
    setSettings(std::move(next));
    persist();
}

void AppStore::setLanguage(std::string_view code) {
    // Only a language the application offers, or the system's.
    const std::string chosen = localization::AppLanguages::supported(code);
    if (chosen != code) return;
    // Must be compared before the assignment below, after which the two would be equal.
    const bool changed = chosen != settings_.language;
    settings_.language = chosen;
    localization::AppLanguages::select(chosen);
    if (changed) announce(StoreField::settings);
    persist();
    // Text already on screen was looked up in the earlier language, so every field is announced,
    // and also when the same code is chosen again.
    announce(StoreField::everything);
}

void AppStore::settingsWriteFailed(const std::string& description) {
    // While the flag is set, further failures are only logged, so a disk that keeps failing does
    // not bring the banner back after each save.
    if (settingsWriteWarned_ || quitting_) return;
    settingsWriteWarned_ = true;
    setBanner(StatusBanner::make(StatusBanner::Severity::warning, description));
}

// Asks three histories in turn: the store's own, the count in the engine state if there is one,
// and a Dock change whose recorded epoch still matches. A Dock change recorded at epoch 7 stops
// counting once configurationEpoch reaches 8.
bool AppStore::canUndo() const {
    if (!settingsUndo_.empty()) return true;
    if (live_.state() && live_.state()->undoCount >= 1) return true;
    // A Dock-only change (a profile's Dock, the original Dock back) is undone
    // by the store alone, while no configuration change came after it.
    return profileDockUndo_ && profileDockUndo_->epoch == configurationEpoch.value();
}

std::string AppStore::currentVersion() { return identity::AppIdentity::shortVersion(identity::MainBundle::current()); }

std::string AppStore::currentArrangement() const {
    std::vector<std::pair<std::int64_t, std::int64_t>> sizes;
    // Fractions of a point are dropped, so widths of 1512.0 and 1512.4 give the same signature.
    for (const ScreenSize& screen : environment_.screens())
        sizes.emplace_back(static_cast<std::int64_t>(std::trunc(screen.width)),
                           static_cast<std::int64_t>(std::trunc(screen.height)));
    return desks::DisplayArrangement::signature(sizes);
}

// --- Errors ------------------------------------------------------------------

void AppStore::report(const engine_link::EngineError& error) {
    // Recoverable errors go to the banner and are not logged here. Others are logged and put in
    // fatalMessage_, which acknowledgeFatalMessage() clears.
    if (engine_link::ErrorTriage::isRecoverable(error)) {
        reportRecoverable(error.errorDescription());
        return;
    }
    logging::Log::app().error("{}", error.errorDescription());
    assign(fatalMessage_, std::optional<std::string>(error.errorDescription()), StoreField::fatalMessage);
}

void AppStore::report(settings::ConfigurationError error) { reportRecoverable(settings::errorDescription(error)); }

void AppStore::reportRecoverable(std::string message) {
    // There is a single banner, so this replaces whatever it showed, such as a warning about a
    // failed write.
    setBanner(StatusBanner::make(StatusBanner::Severity::error, std::move(message)));
}

// --- Tasks -------------------------------------------------------------------

runtime::TaskHandle<void> AppStore::startTask(std::function<runtime::Task<void>(AppStore&)> body) {
    // The task carries a shared pointer, so the store reference given to body stays valid while
    // the task is suspended. body itself is destroyed when this function returns, so it must not
    // be a coroutine lambda that reads its captures later; the callers here return a task made by
    // another function.
    return runtime::spawn(executor(), parts::keepingAlive(shared_from_this(), body(*this)));
}

// Tells whether epochs noted earlier still stand. With 3 and 8 noted, a configuration epoch of 9
// gives false, but a caller that passed only the 3 still gets true.
bool AppStore::epochsHold(std::uint64_t management, std::optional<std::uint64_t> configuration) const {
    return managementEpoch.value() == management && (!configuration || configurationEpoch.value() == *configuration);
}

std::vector<std::uint32_t> AppStore::connectedDisplays() const {
    auto displays = environment_.connectedDisplays();
    // A display list that cannot be read now is taken to be the last one that
    // could: an empty list would switch every display off when one is off.
    if (displays.empty()) return lastConnectedDisplays_;
    // Stored although the method is const: it is the answer to the next failed read and the
    // starting list for engineDocument().
    lastConnectedDisplays_ = displays;
    return displays;
}

// The returned function owns a copy of the configuration, so later edits do not reach it. The
// display list sits behind a shared pointer so that the function can update it and its copies
// share it. Called with {1, 2} and then with an empty list, it builds the second document for {1,
// 2} too.
engine_link::ConfigurationDocument AppStore::engineDocument(const settings::AppConfiguration& configuration) const {
    settings::PersistedSettings inForce = settings_;
    inForce.configuration = configuration;
    return [document = inForce.configurationInForce(),
            known = std::make_shared<std::vector<std::uint32_t>>(lastConnectedDisplays_)](
               const std::vector<std::uint32_t>& connected) {
        if (!connected.empty()) *known = connected;
        return engine_link::engineDictionary(document, connected.empty() ? *known : connected);
    };
}

// --- Lazy controllers --------------------------------------------------------

OverlayPresenting& AppStore::overlays() {
    if (overlays_) return *overlays_;
    // The store owns the overlays, and they are given these callbacks; a shared pointer inside
    // them would form a cycle that keeps both alive. Each callback locks the weak pointer and does
    // nothing, or gives an empty answer, once the store is gone.
    std::weak_ptr<AppStore> weak = weak_from_this();
    overlays_ = environment_.overlays([weak](std::int64_t window) {
        auto store = weak.lock();
        if (!store) return;
        korvix::json::Object args;
        args.set("id", korvix::json::Value(window));
        store->startTask([args](AppStore& s) { return parts::ignoringResult(s.command("focus-window", args)); });
    });
    MinimapControls controls;
    controls.pause = [weak] {
        if (auto store = weak.lock()) store->startTask([](AppStore& s) { return s.togglePause(); });
    };
    controls.openApp = [weak] {
        // presentSettings may be unset, and calling an empty std::function throws, so it is tested
        // along with the store.
        if (auto store = weak.lock(); store && store->presentSettings) store->presentSettings();
    };
    controls.quit = [weak] {
        if (auto store = weak.lock()) store->environment_.terminate();
    };
    controls.move = [weak](std::int64_t window, std::int64_t position) {
        auto store = weak.lock();
        if (!store) return;
        korvix::json::Object args;
        args.set("id", korvix::json::Value(window));
        args.set("position", korvix::json::Value(position));
        store->startTask([args](AppStore& s) { return parts::ignoringResult(s.command("move-to", args)); });
    };
    controls.running = [weak] {
        auto store = weak.lock();
        return store && store->live_.running();
    };
    overlays_->setControls(std::move(controls));
    TabActions tabs;
    tabs.perform = [weak](const std::string& action, std::int64_t window) {
        auto store = weak.lock();
        if (!store) return;
        korvix::json::Object args;
        args.set("id", korvix::json::Value(window));
        store->startTask([action, args](AppStore& s) { return parts::ignoringResult(s.command(action, args)); });
    };
    tabs.keys = [weak](const std::string& action) -> std::optional<std::string> {
        auto store = weak.lock();
        if (!store) return std::nullopt;
        for (const auto& binding : store->settings_.configuration.shortcuts) {
            // The first binding for the action decides, by its first keycap group: ⌃ and T become
            // "⌃T". If it has no keycaps the answer is none, and later bindings are not tried.
            if (binding.action != action) continue;
            const auto groups = binding.keycapGroups();
            if (groups.empty()) return std::nullopt;
            std::string caps;
            for (const auto& cap : groups.front()) caps += cap;
            return caps;
        }
        return std::nullopt;
    };
    overlays_->setTabActions(std::move(tabs));
    return *overlays_;
}

// The factory may be unset or may return null, and the silent version covers both, so the
// reference always has an object behind it. The three accessors below follow the same steps.
CheatSheetPresenting& AppStore::cheatSheet() {
    if (!cheatSheet_) {
        if (environment_.controllers.cheatSheet) cheatSheet_ = environment_.controllers.cheatSheet();
        if (!cheatSheet_) cheatSheet_ = std::make_shared<SilentCheatSheet>();
    }
    return *cheatSheet_;
}

StripOverviewPresenting& AppStore::overview() {
    if (!overview_) {
        // The factory is not given the store; toggle() receives it on each call.
        if (environment_.controllers.overview) overview_ = environment_.controllers.overview();
        if (!overview_) overview_ = std::make_shared<SilentOverview>();
    }
    return *overview_;
}

ChangeNoticePresenting& AppStore::changeHUD() {
    if (!changeHUD_) {
        if (environment_.controllers.changeHUD) changeHUD_ = environment_.controllers.changeHUD();
        if (!changeHUD_) changeHUD_ = std::make_shared<SilentChangeNotices>();
    }
    return *changeHUD_;
}

CoachPresenting& AppStore::coach() {
    if (!coach_) {
        // coach_ is still null while the factory runs, so a factory that called coach() on this
        // store would start itself again.
        if (environment_.controllers.coach) coach_ = environment_.controllers.coach(*this);
        if (!coach_) coach_ = std::make_shared<SilentCoach>();
    }
    return *coach_;
}

}  // namespace korvix_app::store
