#pragma once
// The application's one state store: every view reads it and every user action
// goes through it. It owns the user's settings and their persistence, the
// Accessibility trust, the supervision of the engine (start, state monitor,
// loss and restart, health check, quit), the configuration commits, the
// engine commands and undo, the global hot keys, the overlays feed and the
// status texts.
//
// It lives on the environment's main executor; everything that waits is a
// task there. Tasks it keeps (monitor, health loop, restart, debounced commit,
// display change, minimap linger) hold it weakly and end once it is gone; its
// engine operations run under `busyOperations`, and their outcomes are dropped
// when `managementEpoch` or `configurationEpoch` was renewed meanwhile, or the
// application is quitting.
//
// Observers connect to `changed`, which names each observable field after it
// changed (`everything` after the language changed).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/automation/scripting_store.h"
#include "app/core/catalog/command_catalog.h"
#include "app/core/catalog/command_menus.h"
#include "app/core/catalog/hotkey_plan.h"
#include "app/core/catalog/strip_navigation.h"
#include "app/core/desks/desk_matcher.h"
#include "app/core/desks/last_desk.h"
#include "app/core/dock/dock_edge_plan.h"
#include "app/core/dock/dock_manager.h"
#include "app/core/engine_link/engine_error.h"
#include "app/core/engine_link/engine_model.h"
#include "app/core/engine_link/status_banner.h"
#include "app/core/engine_link/supervision.h"
#include "app/core/engine_link/window_target.h"
#include "app/core/feedback/feedback.h"
#include "app/core/general_pane/layout_ideas.h"
#include "app/core/identity/accessibility_trust.h"
#include "app/core/profiles/profile_requests.h"
#include "app/core/runtime/async_operation_queue.h"
#include "app/core/runtime/epoch_guard.h"
#include "app/core/runtime/worker_executor.h"
#include "app/core/settings/configuration_error.h"
#include "app/core/settings/debounced_file_writer.h"
#include "app/core/settings/persisted_settings.h"
#include "app/core/settings/settings_repository.h"
#include "app/core/onboarding/onboarding_flow.h"
#include "app/core/settings_index/settings_navigation_state.h"
#include "app/core/settings_index/settings_section_id.h"
#include "app/core/tutorial/tutorial_progress.h"
#include "app/core/setup_check/setup_findings.h"
#include "app/core/setup_check/setup_outcomes.h"
#include "app/core/signals/signal.h"
#include "app/core/workspaces/workspace_summary.h"
#include "app/core/store/app_environment.h"

namespace korvix_app::store {

enum class StoreField : std::uint8_t {
    settings,
    trust,
    busyOperations,
    banner,
    fatalMessage,
    notice,
    selectedSection,
    lastAction,
    loginItem,
    hotkeyFailures,
    conflicts,
    setupFindings,
    trackpadAvailability,
    setupOutcomes,
    overviewClashCache,
    displayRevision,
    savingSettings,
    quitting,
    // First run and the tutorial.
    onboarding,
    tutorial,
    tutorialActive,
    showWhatsNew,
    showPractice,
    // Profiles, desks and Docks.
    pendingImport,
    deskConfirmation,
    deskProgress,
    deskCapture,
    dockConfirmation,
    profileDockUndo,
    dockBackupDate,
    linkConfirmation,
    // Every text may read differently: the language changed.
    everything,
};

enum class Readiness : std::uint8_t { ready, needsAccessibility, accessibilityRefused };

// What undoing a profile's Dock change gave back.
enum class ProfileDockUndoResult : std::uint8_t { none, dockOnly, dockAndLayout, layoutOnly };

// What automation asked for and what became of it, so a script or link can
// say so: sent (the engine answered), refused by the engine, or not run
// because the application could not run it now.
enum class AutomationOutcome : std::uint8_t {
    performed,
    failed,
    quitting,
    notRunning,
    busy,
    unsupported,
    superseded,
    unknownDisplay,
};

class AppStore final : public automation::ScriptingStore, public std::enable_shared_from_this<AppStore> {
public:
    static constexpr std::int64_t settingsUndoLimit = 20;
    static constexpr std::string_view accessibilityPaneURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

    // Builds the store on the data folder: loads the settings (defaults and a
    // warning banner when they cannot be read), reads trust and the login
    // item. Starts nothing: that is launch().
    static std::shared_ptr<AppStore> make(std::filesystem::path directory, AppEnvironment environment);
    ~AppStore() override;
    AppStore(const AppStore&) = delete;
    AppStore& operator=(const AppStore&) = delete;

    signals::Signal<StoreField> changed;

    // --- State (observable fields announce through `changed`) ------------
    const settings::PersistedSettings& settings() const { return settings_; }
    const identity::AccessibilityTrust& trust() const { return trust_; }
    int busyOperations() const override { return busyOperations_; }
    const std::optional<engine_link::StatusBanner>& banner() const { return banner_; }
    const std::optional<std::string>& fatalMessage() const { return fatalMessage_; }
    const std::optional<std::string>& notice() const { return notice_; }
    settings_index::SettingsSectionID selectedSection() const { return selectedSection_; }
    const std::string& lastAction() const { return lastAction_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    bool loginItemNeedsApproval() const { return loginItemNeedsApproval_; }
    const std::set<std::string>& hotkeyFailures() const { return hotkeyFailures_; }
    std::int64_t displayRevision() const { return displayRevision_; }
    bool savingSettings() const { return savingSettings_; }
    bool quitting() const { return quitting_; }
    bool wantsRunning() const { return wantsRunning_; }
    bool enableWhenTrusted() const { return enableWhenTrusted_; }
    // Set before asking for the permission: management then starts by itself
    // once it arrives (see healthCheck).
    void setEnableWhenTrusted(bool on) { enableWhenTrusted_ = on; }
    const engine_link::EngineModel& live() const { return live_; }
    engine_link::EngineModel& live() { return live_; }
    const AppEnvironment& environment() const { return environment_; }
    const settings::AppConfiguration& lastValidConfiguration() const { return lastValidConfiguration_; }
    const std::optional<settings::AppConfiguration>& pendingConfiguration() const { return pendingConfiguration_; }
    const std::vector<settings::AppConfiguration>& settingsUndo() const { return settingsUndo_; }
    const std::set<catalog::HotkeyAssignment>& registeredHotkeys() const { return registeredHotkeys_; }
    const WindowTitles& titles() const { return titles_; }
    const engine_link::RestartPolicy& restartPolicy() const { return restartPolicy_; }
    const engine_link::RevisionTracker& revisions() const { return revisions_; }
    const engine_link::EngineSessions& sessions() const { return sessions_; }
    const settings::SettingsRepository& repository() const { return repository_; }
    // macOS's own shortcuts, for the hot-key clash check; none are read when
    // the environment must not touch the system.
    const catalog::SystemShortcutReading& systemShortcuts() const { return *systemShortcuts_; }
    // The engine of the environment.
    engine_link::EngineControlling& engine() const { return *engine_; }

    void setSelectedSection(settings_index::SettingsSectionID section);
    // A link or command opens a pane: the section is selected, and a search
    // whose text hides it from the sidebar is cleared, so the pane shows.
    void openSection(settings_index::SettingsSectionID section);
    void dismissBanner();
    // The user acknowledged the fatal message's alert.
    void acknowledgeFatalMessage();
    void setNotice(std::optional<std::string> notice);
    // Installed by the application's shell.
    std::function<void()> presentSettings;
    std::function<void()> presentFeedback;
    std::function<void()> checkForUpdates;

    // --- Trust and readiness ---------------------------------------------
    Readiness readiness() const;
    bool accessibilityGranted() const { return trust_.hostTrusted; }
    // A change of the host's trust starts the count of refusals again.
    void setAccessibilityGranted(bool granted);
    // Asks for the permission with the system prompt; opens the privacy pane
    // when it is still not held.
    void requestAccessibility();

    // --- Settings ----------------------------------------------------------
    // Schedules settings.json (0.3 s debounce), then re-registers the hot keys
    // and refreshes the overlays. A configuration that fails validation is not
    // written: the last valid one is written in its place, so the rest of the
    // document (language, hot keys, names) is still kept.
    void persist();
    // Changes the settings document (not the configuration: see
    // updateConfiguration) and persists it.
    void updateSettings(const std::function<void(settings::PersistedSettings&)>& change);
    // The interface language: a code of AppLanguages or "system"; any other
    // is ignored. Every text reads in it at once (`everything` is announced).
    void setLanguage(std::string_view code);
    bool canUndo() const;
    static std::string currentVersion();
    // The display-set signature of the screens now.
    std::string currentArrangement() const;

    // --- Errors --------------------------------------------------------------
    // Recoverable errors become an error banner; the others the fatal message.
    void report(const engine_link::EngineError& error);
    void report(settings::ConfigurationError error);
    void reportRecoverable(std::string message);

    // --- Engine lifecycle ----------------------------------------------------
    runtime::Task<void> launch();
    runtime::Task<void> enable(bool ignoringMismatch);
    runtime::Task<void> pauseAndRestore();
    runtime::Task<void> shutdown();
    void engineExited(std::int32_t status);

    // --- State monitor -------------------------------------------------------
    void startMonitor();
    // Makes a state document (or none) the store's current one.
    void apply(std::optional<engine_link::EngineState> state);

    // --- Loss, restart, health, permission ----------------------------------
    runtime::Task<void> engineLost(std::string reason, int session);
    runtime::Task<void> restartEngine();
    void startHealthLoop();
    runtime::Task<void> healthCheck();
    void permissionDenied();
    std::string repairActionTitle() const;
    void performRepairAction();
    void repairAccessibility();

    // --- System observers ----------------------------------------------------
    void installObservers();
    void screensChanged();

    // --- Engine commands and undo -------------------------------------------
    // Sends one engine action after a short wait while the store is busy;
    // true when the engine answered (false also when it was dropped or refused).
    runtime::Task<bool> command(std::string action, korvix::json::Object args = {});
    // The same for the window the user works with: "id" is the window target's.
    runtime::Task<bool> windowCommand(std::string action, korvix::json::Object args = {});
    // The same for a window chosen earlier (a control pressed while it was the
    // target): "id" is that window's, whatever the target has become since, and
    // the command is dropped when the engine no longer lists the window by the
    // time it would be sent.
    runtime::Task<bool> commandForWindow(std::int64_t window, std::string action, korvix::json::Object args = {});
    // Pauses and restores the windows while management runs, else switches it
    // on; announces the change.
    runtime::Task<void> togglePause();
    // Gives back the latest change; whether something was undone.
    runtime::Task<bool> undo();
    void announceChange(notices::ChangeHUDEvent::Kind kind,
                        std::optional<notices::ChangeHUDEvent::DockNote> dock = std::nullopt);

    // --- Configuration ------------------------------------------------------
    // An interactive edit: shown at once, committed 0.3 s after the last edit.
    void updateConfiguration(const settings::AppConfiguration& configuration);
    // Switches the layout fields to the idea's, as an ordinary edit (undone by
    // undo), and says so; nothing when the idea is in use already.
    void tryIdea(const general_pane::LayoutIdea& idea);
    runtime::Task<void> commitPendingConfiguration();
    // An immediate commit; the refusal's text, or none (also when a newer
    // save overtook it). While quitting nothing is saved, and the text says so.
    runtime::Task<std::optional<std::string>> save(settings::AppConfiguration configuration,
                                                   std::optional<std::string> reapplyRules = std::nullopt);
    void adoptEngineConfiguration();
    // After a `configure` that timed out, while no newer change was made: the
    // engine's configuration as each new state reports it.
    void foldBackAfterTimeOut();
    runtime::Task<void> addAppToStrip(std::string bundleIdentifier);

    // --- Hot keys, overlays, automation -------------------------------------
    void syncHotkeys();
    // While a chord field records, every key is its: Korvix's own hot keys are
    // set aside and the engine is asked to hand Korvix the keys while it is in front.
    // Both come back when the last holder lets go of what this returns.
    std::shared_ptr<void> holdKeysForRecording();
    void toggleCheatSheet();
    void refreshOverlays();
    runtime::Task<AutomationOutcome> performAutomation(automation::KorvixDeepLink::Command command);

    // --- Profiles -----------------------------------------------------------
    // The one way to switch profiles: the configuration, then the Dock, then
    // the desk. `interactive` is true only from the Profiles pane, where a
    // change that needs consent may ask for it.
    void applyProfile(const settings::LayoutProfile& profile, bool interactive);
    void saveProfile(std::string_view name);
    // An error text for the user, none when the hot key was set or cleared.
    std::optional<std::string> setProfileHotkey(const ids::Uuid& id, const std::optional<std::string>& chord);
    void setProfileAutoApply(const ids::Uuid& id, bool enabled);
    // The file name to propose for an export: the stored name, made safe for
    // a file name, and ".korvix.json".
    static std::string proposedExportName(const settings::LayoutProfile& profile);
    // Writes the profile file the user chose; errors go to the banner.
    void exportProfile(const settings::LayoutProfile& profile, const std::filesystem::path& file);
    // Lets the user choose a profile file, then reads it as below; nothing when they cancel.
    void importProfile();
    // Reads a profile file the user chose into `pendingImport`; errors go to the banner.
    void importProfile(const std::filesystem::path& file);
    void confirmImport();
    void cancelImport();
    const std::optional<settings::LayoutProfile>& pendingImport() const { return pendingImport_; }
    const std::optional<ids::Uuid>& lastDeskProfileID() const { return lastDeskProfileID_; }

    // --- Links ----------------------------------------------------------------
    // A link that names a profile, or a profile's desk, changes nothing until
    // the user confirms it. The look-up and its notices are those of
    // automation; while one link waits for an answer, further ones are
    // dropped (`unavailable`).
    profiles::ProfileRequestOutcome requestProfileFromLink(const settings::ProfileSelector& selector);
    profiles::DeskRestoreOutcome requestDeskFromLink(const std::optional<settings::ProfileSelector>& selector);
    const std::optional<profiles::LinkConfirmationRequest>& linkConfirmation() const { return linkConfirmation_; }
    // Carries out the request the sheet showed, as if the user had chosen it
    // in the Profiles pane; nothing when another request is waiting now.
    void confirmLink(const ids::Uuid& requestID);
    void cancelLink();

    // --- Desks ----------------------------------------------------------------
    void applyProfileDesk(const settings::LayoutProfile& profile, bool interactive);
    void confirmDeskApply();
    void cancelDeskApply();
    void runDesk(desks::WorkDesk desk, desks::DeskLaunchPlan plan, std::string profileName);
    // Lays a matched desk out; whether the engine took an arrangement.
    runtime::Task<bool> arrange(desks::WorkDesk desk, desks::DeskMatching matching, engine_link::EngineState state);
    const std::optional<profiles::DeskConfirmationRequest>& deskConfirmation() const { return deskConfirmation_; }
    const std::optional<std::string>& deskProgress() const { return deskProgress_; }
    const runtime::TaskHandle<void>& deskTask() const { return deskTask_; }
    void beginDeskCapture(const ids::Uuid& profileID);
    void confirmDeskCapture(bool openApps);
    void cancelDeskCapture();
    const std::optional<profiles::DeskCaptureRequest>& deskCapture() const { return deskCapture_; }
    void removeDesk(const ids::Uuid& profileID);
    void setDeskSlotTitle(const ids::Uuid& profileID, std::size_t display, std::size_t column, std::size_t slot,
                          const std::optional<std::string>& title);
    // The title of the window that fills the slot by its application alone.
    runtime::Task<std::optional<std::string>> currentDeskSlotTitle(ids::Uuid profileID, std::int64_t display,
                                                                   std::int64_t column, std::int64_t slot);
    void addDeskApps(const ids::Uuid& profileID, profiles::DeskAppList list,
                     const std::vector<std::string>& identifiers);
    void removeDeskApp(const ids::Uuid& profileID, profiles::DeskAppList list, std::string_view identifier);
    const std::optional<desks::LastDesk>& lastDeskReplay() const { return lastDeskReplay_; }
    bool lastDeskHolding() const { return lastDeskHolding_; }

    // --- Profile Docks --------------------------------------------------------
    void applyProfileDock(const settings::LayoutProfile& profile, bool interactive, bool layoutChanged);
    void confirmDockChange();
    void cancelDockChange();
    void restoreOriginalDock();
    void useCurrentDock(const ids::Uuid& profileID);
    void addDockApps(const ids::Uuid& profileID, const std::vector<std::string>& identifiers);
    void removeDock(const ids::Uuid& profileID);
    // Undoes the last profile Dock change; the caller waits for the Dock jobs first.
    runtime::Task<ProfileDockUndoResult> takeProfileDockUndo();
    // Waits until every Dock job queued so far has finished.
    runtime::Task<void> dockJobsDone();
    const std::optional<profiles::DockConfirmationRequest>& dockConfirmation() const { return dockConfirmation_; }
    const std::optional<profiles::ProfileDockUndo>& profileDockUndo() const { return profileDockUndo_; }
    const std::optional<runtime::WallTime>& dockBackupDate() const { return dockBackupDate_; }
    void setMoveDockInVerticalMode(bool on);
    const std::optional<dock::DockEdgePlan::Want>& dockEdgeWanted() const { return dockEdgeWanted_; }

    // --- Menu commands ------------------------------------------------------
    // The one enabling rule of every menu, search and button.
    bool isEnabled(const catalog::AppCommand& command) const;
    bool isChecked(const catalog::AppCommand& command) const;
    // Carries an enabled command out; engine work goes on in a task.
    void perform(const catalog::AppCommand& command);
    // Changes the layout entry that is in force on the display in use.
    void setLayoutForDisplayInUse(settings::LayoutMode mode);
    // The hot-key chords to show; none for a hot key the system refused.
    catalog::AppHotkeys appHotkeys() const;
    catalog::CommandMenus::Context commandContext() const;
    settings::LayoutMode layoutInUse() const;
    // The display the layout controls act on while running: the active one, else the first.
    const engine_link::EngineState::Display* displayInUse() const;
    std::vector<catalog::StripNavigation::Column> stripColumns() const;
    // Where previous and next window start: the focused window, else the target.
    std::optional<std::int64_t> navigationAnchor() const;

    // --- Workspaces ---------------------------------------------------------
    std::optional<workspaces::WorkspaceSummary> workspaceSummary() const;
    // Workspaces 1 to 9; the caller does not wait for the engine.
    void switchWorkspace(std::int64_t number);
    void renameWorkspace(std::int64_t number, std::string_view name);
    // A notice when the current workspace changed while another application is active.
    void announceWorkspaceChange(const engine_link::EngineState* old, const engine_link::EngineState* current);

    // --- Status texts and system actions ------------------------------------
    std::string statusText() const;
    std::string statusLine() const;
    void performBannerAction(const engine_link::StatusBanner& banner);
    void refreshLoginItem();
    void setLaunchAtLogin(bool on);
    void openLoginItems();
    void revealEngineLog();
    void openWebsite(std::string_view page);

    // --- Diagnostics --------------------------------------------------------
    // The report of this Mac now, or `sampleDiagnostics` when that is set.
    feedback::DiagnosticsReport diagnosticsReport() const;
    // Puts the report's JSON on the general pasteboard and says so.
    void copyDiagnostics();
    // Writes the report to the file the user chooses; a failed write is reported.
    void exportDiagnostics();
    // A fixed report in place of the live one; the application never sets it.
    std::optional<feedback::DiagnosticsReport> sampleDiagnostics;

    // --- Feedback -----------------------------------------------------------
    // Hands the draft to the user's e-mail program as a ready message to the
    // support address (with the report when the draft includes it).
    feedback::FeedbackResult sendFeedback(const feedback::FeedbackDraft& draft);
    // The information dictionary's KorvixSupportEmail, trimmed, else the built-in address.
    static std::string supportEmail();

    // --- Setup check and the overview hot key's clash -------------------------
    // Reads the Mac 0.25 s after the last call (the running applications are
    // listed at the call) and publishes what the check found. Launch,
    // activation and every application launched or ended call it too.
    void refreshSetupFindings();
    const std::vector<setup_check::SetupFinding>& setupFindings() const { return setupFindings_; }
    const std::optional<setup_check::TrackpadFingers::Availability>& trackpadAvailability() const {
        return trackpadAvailability_;
    }
    // Names of the rival window managers the last check found running.
    const std::vector<std::string>& conflicts() const { return conflicts_; }
    // What became of the fixes this run: fixed, undoable, tried, running, refused.
    const setup_check::SetupOutcomes& setupOutcomes() const { return setupOutcomes_; }
    // The open findings, then those fixed.
    std::vector<setup_check::SetupFinding> setupRows() const;
    // Carries out one of the finding's fixes; every fix is followed by a new check.
    void performSetupFix(const setup_check::SetupFix& fix, const setup_check::SetupFinding& finding);
    // Writes back the preference a fix of the finding's kind changed, when it can.
    void undoSetupFix(const setup_check::SetupFinding& finding);
    // Checks read the Mac at once instead of 0.25 s after the last call; the
    // application leaves it off.
    bool immediateSetupChecks = false;
    // The three application hot keys: a chord that parses and no other
    // shortcut, hot key or profile owns is stored in its canonical form.
    // None on success, else the text to show under the field.
    std::optional<std::string> setCheatSheetHotkey(std::string_view text);
    std::optional<std::string> setOverviewHotkey(std::string_view text);
    std::optional<std::string> setUndoHotkey(std::string_view text);
    // Recomputes whether the overview hot key collides with macOS's input-source
    // shortcuts; announces only a change.
    void refreshOverviewClash();
    const std::optional<catalog::InputSourceShortcuts::Clash>& overviewClashCache() const {
        return overviewClashCache_;
    }

    // --- Onboarding, the tutorial and the settings window ---------------------
    // The first-run pages and the choices made on them.
    const onboarding::OnboardingFlow& onboarding() const { return onboarding_; }
    void setOnboarding(onboarding::OnboardingFlow flow);
    // Writes the onboarding choices (when their configuration is valid), saves,
    // switches management on and, on a strip, starts the tutorial.
    runtime::Task<void> finishOnboarding();
    // Leaves onboarding without turning management on: onboarded, with the
    // release notes of this version seen. The choices are kept only when the
    // user reached the last page (and their configuration is valid).
    void setUpLater();
    const tutorial::TutorialProgress& tutorial() const { return tutorial_; }
    bool tutorialActive() const { return tutorialActive_; }
    // Begins again at the first move and shows the coach.
    void startTutorial();
    // The coach's Skip: the tutorial ends without counting as completed.
    void skipTutorial();
    // The layout of the display in use, as the engine reports it, else as configured.
    settings::LayoutMode tutorialLayoutMode() const;
    // The key caps of the first chord bound to the move's action; none when unbound.
    std::vector<std::string> keycaps(tutorial::TutorialMove move) const;
    bool showWhatsNew() const { return showWhatsNew_; }
    void setShowWhatsNew(bool show);
    bool showPractice() const { return showPractice_; }
    void setShowPractice(bool show);
    // The settings window's search and highlighted setting, kept while the window is closed.
    settings_index::SettingsNavigationState& settingsNavigation() { return settingsNavigation_; }
    const settings_index::SettingsNavigationState& settingsNavigation() const { return settingsNavigation_; }

    // --- Lazy controllers -----------------------------------------------------
    OverlayPresenting& overlays();
    CheatSheetPresenting& cheatSheet();
    StripOverviewPresenting& overview();
    ChangeNoticePresenting& changeHUD();
    CoachPresenting& coach();

    // --- Scripting ---------------------------------------------------------
    bool engineRunning() const override { return live_.running(); }
    bool supportsFixedLayouts() const override;
    bool supportsLayoutFocus() const override;
    bool knowsDisplay(std::int64_t displayID) const override;
    void startAutomation(automation::KorvixDeepLink::Command command) override;
    profiles::ProfileRequestOutcome applyProfile(const settings::ProfileSelector& selector) override;
    profiles::DeskRestoreOutcome restoreDesk(const std::optional<settings::ProfileSelector>& selector) override;
    profiles::DeskCaptureOutcome captureDesk(const settings::ProfileSelector& selector) override;
    std::vector<settings::LayoutProfile> profiles() const override { return settings_.profiles; }

    // The epochs that tasks record before they wait.
    runtime::Epoch managementEpoch;
    runtime::Epoch configurationEpoch;

private:
    AppStore(std::filesystem::path directory, AppEnvironment environment);
    void construct();

    // Keeps `busyOperations` raised while it lives.
    class Busy;
    class Committing;
    // Assigns an observable field and announces it when it changed.
    template <class T>
    void assign(T& field, T value, StoreField name);
    void announce(StoreField field) { changed.emit(field); }

    // Starts a task that holds the store strongly while it runs.
    runtime::TaskHandle<void> startTask(std::function<runtime::Task<void>(AppStore&)> body);
    runtime::Executor& executor() const { return *environment_.executor; }
    // Where the store's files are written and read: never the main executor in the program.
    runtime::Executor& fileQueue() const { return environment_.fileQueue ? *environment_.fileQueue : executor(); }
    runtime::SteadyTime now() const { return environment_.clock->now(); }
    bool epochsHold(std::uint64_t management, std::optional<std::uint64_t> configuration = std::nullopt) const;
    // command(), sent only while the engine lists `window` (when one is given).
    runtime::Task<bool> send(std::string action, korvix::json::Object args, std::optional<std::int64_t> window);
    // The document of a configuration for the engine: its chords give way to
    // profile hot keys, and displays are those connected when it is asked for.
    engine_link::ConfigurationDocument engineDocument(const settings::AppConfiguration& configuration) const;
    std::vector<std::uint32_t> connectedDisplays() const;
    void clearHeldState();
    // A start (or restart) succeeded: the state it brought is taken, the
    // refusals and the banner cleared, and the start time recorded.
    void engineStarted(std::optional<engine_link::EngineState> state);
    void settingsWriteFailed(const std::string& description);
    void recordUndo(const settings::AppConfiguration& configuration);
    void setSettings(settings::PersistedSettings settings);
    void setConfiguration(const settings::AppConfiguration& configuration);
    void setBanner(std::optional<engine_link::StatusBanner> banner);
    void setBusy(int busy);
    void setLastAction(std::string action);

    // The pieces behind the Parts' operations.
    runtime::Task<void> installExitHandler();
    static runtime::Task<void> monitorLoop(std::weak_ptr<AppStore> weak);
    runtime::Task<void> pollEngineState();
    runtime::Task<engine_link::StateResult> nextState();
    // A new engine session started with the configuration in force: its number and what the start gave.
    runtime::Task<std::pair<int, engine_link::StateResult>> startSession();
    void announceChanges(const engine_link::EngineState* old, const engine_link::EngineState* current);
    static runtime::Task<void> healthLoop(std::weak_ptr<AppStore> weak);
    runtime::Task<void> resetPermission(std::uint64_t epoch, std::string bundleID);
    static runtime::Task<void> restartAfter(std::weak_ptr<AppStore> weak, runtime::Duration delay);
    static runtime::Task<void> screenChangeAfterDelay(std::weak_ptr<AppStore> weak);
    static runtime::Task<void> commitAfterDelay(std::weak_ptr<AppStore> weak);
    static runtime::Task<void> savingIndicator(std::weak_ptr<AppStore> weak);
    static runtime::Task<void> lingerThenRefresh(std::weak_ptr<AppStore> weak);
    void handleNotification(SystemNotification notification);
    runtime::Task<std::optional<std::string>> commit(settings::AppConfiguration configuration,
                                                     std::optional<std::string> reapplyRules);
    runtime::Task<std::optional<std::string>> commitValidated(settings::AppConfiguration configuration,
                                                              std::uint64_t epoch,
                                                              std::optional<std::string> reapplyRules);
    runtime::Task<bool> undoLayout(std::uint64_t epoch, ProfileDockUndoResult dock);
    runtime::Task<AutomationOutcome> automationStep(automation::KorvixDeepLink::Command command,
                                                    std::uint64_t management, std::uint64_t configuration);
    void hotkeyPressed(const std::string& id);
    bool minimapVisible() const;
    void fetchTitlesIfNeeded();
    void applyProfileForCurrentArrangement();

    // The Dock's edge, the last desk; the setup-check and tutorial hooks.
    void reconcileDockEdge(bool force);
    void cleanUpStaleDockLease();
    runtime::Task<void> restoreDockEdgeBeforeQuit(double limitSeconds);
    runtime::Task<void> prepareLastDesk();
    void noteLastDesk(const engine_link::EngineState* state, bool whileQuitting);
    void flushLastDesk();
    void startLastDeskReplay(std::int64_t baseline);
    static runtime::Task<void> lastDeskReplay(std::weak_ptr<AppStore> weak, desks::LastDesk record,
                                              std::int64_t baseline);
    static runtime::Task<void> deskRun(std::weak_ptr<AppStore> weak, desks::WorkDesk desk, desks::DeskLaunchPlan plan);
    runtime::Task<void> settleConfiguration();
    runtime::Task<bool> waitForQuit(std::vector<std::string> ids);
    void announceDesk(std::size_t placed, const desks::DeskMatching& matching);
    // The profile whose desk a restore names, or why there is none (told the user).
    std::variant<settings::LayoutProfile, profiles::DeskRestoreOutcome> deskToRestore(
        const std::optional<settings::ProfileSelector>& selector);
    // A profile of the library by id, to change in place.
    settings::LayoutProfile* profileWithID(const ids::Uuid& id);
    // Profile Docks: the Dock queue, the chain of Dock jobs and their reports.
    // A Dock job holds the store weakly: the store may go while it waits.
    using DockJob = std::function<runtime::Task<void>(std::weak_ptr<AppStore>)>;
    void enqueueDock(DockJob job);
    void dockProblem(const std::string& message);
    // One Dock manager call on the Dock queue; the task holds no store.
    template <class T>
    runtime::Task<T> callDock(std::function<T(dock::DockManager&)> operation);
    static runtime::Task<void> refreshDockBackupDate(std::weak_ptr<AppStore> weak);
    // Applies a permitted profile Dock; the failure, if any.
    static runtime::Task<std::optional<dock::DockError>> finishDock(std::weak_ptr<AppStore> weak,
                                                                    dock::ProfileDock profileDock,
                                                                    std::string profileName, std::uint64_t epoch,
                                                                    bool layoutChanged);
    runtime::Executor& dockQueue() const;
    void advanceTutorial();

    std::filesystem::path directory_;
    AppEnvironment environment_;
    std::shared_ptr<engine_link::EngineControlling> engine_;
    std::shared_ptr<catalog::SystemShortcutReading> systemShortcuts_;
    settings::SettingsRepository repository_;
    engine_link::EngineModel live_;
    signals::Connection liveConnection_;

    settings::PersistedSettings settings_;
    identity::AccessibilityTrust trust_{false};
    int busyOperations_ = 0;
    std::optional<engine_link::StatusBanner> banner_;
    std::optional<std::string> fatalMessage_;
    std::optional<std::string> notice_;
    settings_index::SettingsSectionID selectedSection_ = settings_index::SettingsSectionID::general;
    settings_index::SettingsNavigationState settingsNavigation_;
    onboarding::OnboardingFlow onboarding_;
    tutorial::TutorialProgress tutorial_;
    bool tutorialActive_ = false;
    bool showWhatsNew_ = false;
    bool showPractice_ = false;
    std::string lastAction_ = "Ready";
    bool launchAtLogin_ = false;
    bool loginItemNeedsApproval_ = false;
    std::set<std::string> hotkeyFailures_;
    std::vector<std::string> conflicts_;
    std::vector<setup_check::SetupFinding> setupFindings_;
    std::optional<setup_check::TrackpadFingers::Availability> trackpadAvailability_;
    setup_check::SetupOutcomes setupOutcomes_;
    std::optional<catalog::InputSourceShortcuts::Clash> overviewClashCache_;
    // Reads the Mac 0.25 s after the last call to refreshSetupFindings (the
    // running applications were listed at the call) and publishes the result.
    static runtime::Task<void> setupCheckAfterDelay(std::weak_ptr<AppStore> weak, std::vector<std::string> running,
                                                    bool debounced);
    void applySetupSnapshot(const setup_check::MacSetupSnapshot& snapshot);
    // A new check 1.5 s from now (after a quit request, which takes a moment).
    void recheckSoon();
    // One defaults command, and the WindowManager restart when asked, off the main executor.
    static runtime::Task<setup_check::DefaultsRun> runDefaults(setup_check::SetupFixRunner::Tool tool,
                                                               std::vector<std::string> arguments,
                                                               bool restartWindowManager);
    // A setup fix's defaults write, and its undo: both run one defaults command,
    // then `record` notes what became of it (false: nothing more to do).
    void writeSetupDefaults(setup_check::SetupFinding finding, setup_check::SetupFix::WriteDefaults write,
                            std::optional<bool> previous);
    static runtime::Task<void> changeSetupDefaults(
        std::weak_ptr<AppStore> weak, std::vector<std::string> arguments, bool restartWindowManager,
        std::function<bool(AppStore&, setup_check::DefaultsRun)> record);
    void setSetupOutcomes(setup_check::SetupOutcomes outcomes);
    std::optional<std::string> setAppHotkey(std::string settings::PersistedSettings::*slot, std::string_view text);
    std::int64_t displayRevision_ = 0;
    bool savingSettings_ = false;
    bool quitting_ = false;

    std::unique_ptr<settings::DebouncedFileWriter> settingsWriter_;
    bool settingsWriteWarned_ = false;
    std::set<catalog::HotkeyAssignment> registeredHotkeys_;
    // The chord fields that record now, and what the engine was last told of it.
    int keyHolds_ = 0;
    bool keyHoldTold_ = false;
    bool tellingKeyHold_ = false;
    void keyHoldChanged();
    runtime::Task<void> tellEngineKeyHold();

    // Engine supervision.
    bool wantsRunning_ = false;
    bool enableWhenTrusted_ = false;
    bool recoveringEngine_ = false;
    bool exitHandlerInstalled_ = false;
    engine_link::EngineSessions sessions_;
    // The session whose start is under way: its refusal is counted by the start.
    std::optional<int> startingSession_;
    // The last session whose start failed: the start reported its end.
    std::optional<int> settledSession_;
    engine_link::PollFailureTracker failures_;
    engine_link::RestartPolicy restartPolicy_{runtime::seconds(30)};
    engine_link::RevisionTracker revisions_;
    engine_link::NoticeTracker noticeTracker_;
    runtime::TaskHandle<void> monitor_;
    runtime::TaskHandle<void> health_;
    runtime::TaskHandle<void> restartTask_;
    runtime::TaskHandle<void> screenTask_;
    runtime::TaskHandle<void> setupCheckTask_;
    runtime::TaskHandle<void> deskTask_;
    bool observersInstalled_ = false;
    std::vector<SystemNotifications::Token> notificationObservers_;
    // The last display list that could be read.
    mutable std::vector<std::uint32_t> lastConnectedDisplays_;

    // Configuration commits.
    std::optional<settings::AppConfiguration> pendingConfiguration_;
    runtime::TaskHandle<void> saveTask_;
    bool committing_ = false;
    runtime::AsyncOperationQueue configurationQueue_;
    settings::AppConfiguration lastValidConfiguration_;
    std::vector<settings::AppConfiguration> settingsUndo_;
    // The epoch of a `configure` that timed out: the engine may apply it
    // still, so the states it sends next are folded back until a newer change.
    std::optional<std::uint64_t> foldBackAfterTimeOut_;

    // Overlays and hot keys.
    WindowTitles titles_;
    std::optional<runtime::SteadyTime> lastTitleFetch_;  // none: the distant past
    std::optional<runtime::SteadyTime> lastNavigation_;
    runtime::TaskHandle<void> lingerTask_;
    std::string lastArrangement_;
    std::shared_ptr<OverlayPresenting> overlays_;
    std::shared_ptr<CheatSheetPresenting> cheatSheet_;
    std::shared_ptr<StripOverviewPresenting> overview_;
    std::shared_ptr<ChangeNoticePresenting> changeHUD_;
    std::shared_ptr<CoachPresenting> coach_;
    // Profiles, desks and the last desk.
    std::optional<settings::LayoutProfile> pendingImport_;
    std::optional<profiles::LinkConfirmationRequest> linkConfirmation_;
    std::optional<ids::Uuid> lastDeskProfileID_;
    std::optional<profiles::DeskConfirmationRequest> deskConfirmation_;
    std::optional<std::string> deskProgress_;
    std::optional<profiles::DeskCaptureRequest> deskCapture_;
    std::unique_ptr<settings::DebouncedFileWriter> lastDeskWriter_;
    std::optional<desks::WorkDesk> lastDeskWritten_;
    std::optional<desks::LastDesk> lastDeskReplay_;
    runtime::TaskHandle<void> lastDeskReplayTask_;
    bool lastDeskHolding_ = false;

    // Profile Docks and the Dock's edge.
    std::shared_ptr<dock::DockManager> dock_;
    mutable std::unique_ptr<runtime::WorkerExecutor> ownDockQueue_;
    runtime::TaskHandle<void> dockTask_;
    std::optional<profiles::DockConfirmationRequest> dockConfirmation_;
    bool dockLayoutChanged_ = false;
    std::optional<profiles::ProfileDockUndo> profileDockUndo_;
    std::optional<runtime::WallTime> dockBackupDate_;
    std::optional<dock::DockEdgePlan::Want> dockEdgeWanted_;

    bool destroying_ = false;
};

}  // namespace korvix_app::store
