/*
 * Assembles the application from its platform ports and steers it from launch to quit. The
 * constructor fills one environment with callbacks over the ports, makes the store from it, and
 * then builds the menus, sheets and windows that work on that store. Once the application has
 * launched, applicationDidFinishLaunching() connects the store to the windows, creates the panel
 * and the status item, and starts the store's launch task. Links and quit requests arrive later
 * and mostly become tasks on the main executor. Many callbacks hold plain references to ports or
 * members, so creation and destruction order matter throughout.
 */
#include "app/ui/delegate/app_delegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <cmath>
#include <QPointer>
#include "base/spdlog.h"

#include "app/core/automation/deep_link.h"
#include "app/core/desks/workspace_desk_system.h"
#include "app/core/dock/port_dock_machine.h"
#include "app/core/setup_check/mac_setup_reader.h"
#include "app/core/system_shortcuts/system_shortcut_readers.h"
#include "app/core/engine_link/engine_service.h"
#include "app/core/engine_link/system_engine_platform.h"
#include "app/core/hotkeys/hot_key_center.h"
#include "app/core/identity/app_identity.h"
#include "app/core/identity/main_bundle.h"
#include "app/core/localization/localizer.h"
#include "app/core/logging/log.h"
#include "app/core/onboarding/launch_plan.h"
#include "app/core/store/app_store.h"
#include "app/core/window_titles/window_titles.h"
#include "app/ui/delegate/port_notifications.h"
#include "app/ui/dialogs/file_panels.h"
#include "app/ui/language/language_direction.h"
#include "app/ui/menu_bar/activation_policy.h"
#include "app/ui/overlays/change_notice_controller.h"
#include "app/ui/overlays/cheat_sheet_controller.h"
#include "app/ui/overlays/overlay_context.h"
#include "app/ui/overview/strip_overview_controller.h"
#include "app/ui/workspace_overlays/workspace_overlays.h"
#include "app/ui/menu_bar/status_item.h"
#include "app/ui/menus/app_commands.h"
#include "app/ui/menus/main_menu_bar.h"
#include "app/ui/motion/animation_driver.h"
#include "app/ui/panel/menu_panel.h"
#include "app/ui/panel/menu_popover_view.h"
#include "app/ui/runtime/qt_executor.h"
#include "app/ui/profiles/desk_capture_sheet.h"
#include "app/ui/settings/window_presenter.h"
#include "app/ui/sheets/store_sheets.h"
#include "app/ui/onboarding/onboarding_window.h"
#include "app/ui/tutorial/coach_panel_controller.h"
#include "app/ui/tutorial/practice_sheet.h"
#include "app/ui/updates/update_service.h"

namespace korvix_ui::delegate {

namespace core = korvix_app;
using core::automation::KorvixDeepLink;

namespace {

// A failed query gives an empty list, so callers cannot tell it from having no display online.
std::vector<std::uint32_t> onlineDisplays(core::ports::ScreensPort& screens) {
    auto online = screens.onlineDisplayList();
    if (online.status != 0) return {};
    return online.displays;
}

// Not a coroutine itself: under GCC 12 a lambda made inside a co_await of a
// coroutine is destroyed a second time after the worker has destroyed its move.
core::runtime::Task<core::store::ToolResult> runToolInBackground(core::engine_link::BackgroundCalls& background,
                                                                 core::ports::ToolsPort& tools,
                                                                 std::filesystem::path program,
                                                                 std::vector<std::string> arguments) {
    // The work runs after this function has returned, so the program and its arguments are moved
    // into the closure. The tools port is held by reference and must outlive the call.
    return background.run<core::store::ToolResult>(
        [&tools, program = std::move(program), arguments = std::move(arguments)]() -> core::store::ToolResult {
            const auto outcome = tools.runTool(program.string(), arguments, 10'000);
            // Only a tool that could not report an exit status is an error here. One that ran and
            // exited with 1 is a successful result holding 1, and the caller has to look at the
            // number.
            if (!outcome.exitStatus) return korvix::fail(core::process::LaunchFailure{outcome.launchFailure});
            return *outcome.exitStatus;
        });
}

// Both parameters are taken by value so that they live in the coroutine's frame until the work is
// done. `then` runs after the work completes, and not at all if the work throws.
core::runtime::Task<void> waitThen(core::runtime::Task<void> work, std::function<void()> then) {
    co_await std::move(work);
    then();
}

}  // namespace

// The order of the body is fixed by what each step needs: the localizer and the animation driver
// first, then the engine and the environment, then the store, and last the objects that take the
// store by reference. A callback may name a member that is created further down, because it reads
// that member when it is called.
AppDelegate::AppDelegate(core::ports::AppPorts& ports, Places places, QObject* parent)
    : QObject(parent), ports_(ports), main_(std::make_unique<runtime::QtExecutor>(this)) {
    // Texts follow the user's languages as the desktop lists them, and the
    // language chosen in Korvix lives in the application's own defaults.
    // Before the store: it stores the settings' choice there as it starts.
    core::localization::Localizer::shared().setEnvironment(
        {std::shared_ptr<core::defaults::UserDefaults>(&ports_.userDefaults(), [](core::defaults::UserDefaults*) {}),
         [&system = ports_.system()] { return system.preferredLanguages(); },
         {}});
    // Every animation of the interface runs on the main executor and the one clock.
    motion::AnimationDriver::install(*main_, clock_);
    // Shared with the store's environment, but also kept here so that the keys can be released at
    // quit and on destruction without going through the store.
    hotKeys_ = std::make_shared<core::hotkeys::HotKeyCenter>(ports_.hotKeys(), *main_);
    auto& screens = ports_.screens();
    auto platform = std::make_shared<core::engine_link::SystemEnginePlatform>(
        core::engine_link::SystemEnginePlatform::ownProgram(), [&screens] { return onlineDisplays(screens); });
    // The engine service and the store are given the same file queue, so both send their file work
    // to one place.
    engine_ = core::engine_link::EngineService::make(*main_, clock_, platform, places, fileQueue_);

    core::store::AppEnvironment environment;
    environment.executor = main_.get();
    // The environment receives a bare pointer to this executor, so it stays owned by the delegate
    // and must not be replaced while the store exists.
    dockQueue_ = std::make_unique<core::runtime::WorkerExecutor>();
    environment.dockQueue = dockQueue_.get();
    environment.fileQueue = fileQueue_;
    environment.clock = &clock_;
    environment.engine = engine_;
    auto& accessibility = ports_.accessibility();
    environment.isTrusted = [&accessibility] { return accessibility.isProcessTrusted(); };
    environment.promptForTrust = [&accessibility] { return accessibility.isProcessTrustedWithOptions(true); };
    auto& workspace = ports_.workspace();
    environment.open = [&workspace](const std::string& url) { workspace.openURL(url); };
    environment.revealInFileViewer = [&workspace](const std::filesystem::path& file) {
        workspace.activateFileViewerSelecting({file.string()});
    };
    environment.hotkeys = hotKeys_;
    auto& tools = ports_.tools();
    environment.runTool = [this, &tools](std::filesystem::path program, std::vector<std::string> arguments) {
        return runToolInBackground(background_, tools, std::move(program), std::move(arguments));
    };
    auto& loginItem = ports_.loginItem();
    environment.loginItemStatus = [&loginItem] { return core::store::LoginItemStatus(loginItem.status()); };
    // The port reports an optional error: none becomes an empty, successful Status, and an error
    // is passed on unchanged.
    environment.setLoginItem = [&loginItem](bool on) -> korvix::Status {
        auto error = on ? loginItem.registerItem() : loginItem.unregisterItem();
        if (error) return korvix::fail(*error);
        return {};
    };
    environment.openLoginItemsSettings = [&loginItem] { loginItem.openSystemSettingsLoginItems(); };
    environment.screens = [&screens] {
        std::vector<core::store::ScreenSize> sizes;
        // Only width and height are copied; where a screen lies in the arrangement is lost, so
        // this cannot serve for placing windows.
        for (const auto& screen : screens.screens()) sizes.push_back({screen.frame.width, screen.frame.height});
        return sizes;
    };
    environment.connectedDisplays = [&screens] { return onlineDisplays(screens); };
    auto& application = ports_.application();
    environment.isApplicationActive = [&application] { return application.isActive(); };
    // Held by shared pointer because each background read copies it into its closure, which keeps
    // the reader alive until that read has finished.
    auto titles = std::make_shared<core::window_titles::WindowTitles>(accessibility, workspace);
    // Plain lambdas that hand back the background call's task: a lambda that is
    // itself a coroutine mishandles its by-value parameters under GCC 12.
    environment.readTitles = [this, titles](std::vector<core::engine_link::EngineState::ManagedWindow> windows) {
        return background_.run<core::store::WindowTitles>(
            [titles, windows = std::move(windows)] { return titles->readTitles(windows); });
    };
    // Each factory below copies this context, so fill it completely before the first of them is
    // made; a later change would not reach the copies. The copies point at the screens port, the
    // clock and the main executor, which must outlive the controllers.
    overlays::OverlayContext overlayContext;
    overlayContext.screens = &screens;
    overlayContext.clock = &clock_;
    overlayContext.executor = main_.get();
    overlayContext.pointer = [&screens] { return screens.mouseLocation(); };
    overlayContext.voiceOverRunning = [&workspace] { return workspace.isVoiceOverEnabled(); };
    overlayContext.announce = [&accessibility](const std::string& text, int priority) {
        accessibility.postAnnouncement(text, priority);
    };
    environment.controllers.cheatSheet = [overlayContext] {
        return std::make_shared<overlays::CheatSheetController>(overlayContext);
    };
    environment.controllers.changeHUD = [overlayContext] {
        return std::make_shared<overlays::ChangeNoticeController>(overlayContext);
    };
    environment.controllers.overview = [overlayContext] { return overview::StripOverviewController::make(overlayContext); };
    // The store is a parameter because it does not exist yet while the factories are being
    // written.
    environment.controllers.coach = [overlayContext](core::store::AppStore& forStore) {
        return std::make_shared<tutorial::CoachPanelController>(forStore, overlayContext);
    };
    environment.overlays = [overlayContext](std::function<void(std::int64_t)> focusWindow) {
        return std::make_shared<workspace_overlays::WorkspaceOverlays>(overlayContext, std::move(focusWindow));
    };
    // The store quits through the same function as the main menu and the panel, so all three get
    // the orderly shutdown and its time limit.
    environment.terminate = [this] { requestQuit(); };
    environment.engineLog = places.log;

    // Diagnostics, the setup check, macOS's own shortcuts and the notices the store follows.
    auto& panels = ports_.filePanels();
    environment.chooseSaveFile = [&panels](const core::store::SavePanelRequest& request) {
        return dialogs::chooseSaveFile(panels, request);
    };
    environment.chooseOpenFile = [&panels](const core::store::OpenPanelRequest& request) {
        return dialogs::chooseOpenFile(panels, request);
    };
    environment.pasteboard = &ports_.pasteboard();
    auto& system = ports_.system();
    environment.operatingSystemVersion = [&system] { return system.operatingSystemVersion(); };
    // Terminated applications and those without a bundle identifier are left out. An application
    // running twice is listed twice, since nothing here removes duplicates.
    environment.runningBundleIdentifiers = [&workspace] {
        std::vector<std::string> identifiers;
        for (const auto& app : workspace.runningApplications())
            if (app.bundleIdentifier && !app.terminated) identifiers.push_back(*app.bundleIdentifier);
        return identifiers;
    };
    // The reader is shared with the background closure for the same reason as the title reader: a
    // snapshot may still be running when the environment is gone.
    auto setup = std::make_shared<core::setup_check::MacSetupReader>(ports_.preferenceDomains(), ports_.setupSystem());
    environment.readSetup = [this, setup](std::vector<std::string> running) {
        return background_.run<core::setup_check::MacSetupSnapshot>(
            [setup, running = std::move(running)] { return setup->snapshot(running); });
    };
    environment.systemShortcuts =
        std::make_shared<core::system_shortcuts::SystemPreferencesShortcuts>(ports_.preferenceDomains());
    notifications_ = std::make_shared<PortNotifications>(ports_.notifications());
    environment.notifications = notifications_;

    // The Dock on its own queue, and the desks over the workspace.
    environment.preferenceDomains = &ports_.preferenceDomains();
    environment.dockMachine = core::dock::portDockMachine(tools, workspace);
    // The desks reuse the title reader set above, so this line has to come after readTitles is
    // assigned and before the environment is moved away.
    environment.desk = core::desks::workspaceDeskSystem(workspace, system, environment.readTitles);

    // The environment is moved into the store here. Whatever the store needs must be set above
    // this line, and the local variable must not be read below it.
    store_ = core::store::AppStore::make(places.directory, std::move(environment));
    direction_ = std::make_unique<language::LanguageDirection>(*store_);
    updater_ = std::make_unique<updates::UpdateService>(core::identity::MainBundle::current(), &ports_.updater());
    // Made before the window presenter, which is given a bare pointer to it further down.
    activation_ = std::make_unique<menu_bar::ActivationPolicyController>(
        [&application](core::ports::ActivationPolicy policy) { application.setActivationPolicy(policy); });
    menu_bar::ActivationPolicyController::installShared(activation_.get());
    // `windows_` is still empty at this point. The two callbacks look it up when a command runs,
    // so no command may be carried out before the presenter has been created.
    commands_ = std::make_unique<menus::AppCommands>(
        *store_, *updater_, [this] { presentWindow(); }, [this] { windows_->presentAbout(); });
    mainMenu_ = std::make_unique<menus::MainMenuBar>(application, *commands_, [this] { requestQuit(); });
    sheets_ = std::make_unique<sheets::StoreSheets>(*store_);

    settings::WindowPresenter::Environment windows;
    // The screens are asked for at each call, so placement follows a display being connected or
    // removed while the application runs.
    windows.placement.screens = [&screens] { return screens.screens(); };
    // This and toAppKit are the two directions of one conversion, and both take the main screen's
    // height at the moment of the call. Change them together, or a window saved in one form will
    // return at another place.
    windows.placement.toDesktop = [&screens](const core::geometry::Rect& r) {
        return overlays::desktopFrame(r, overlays::mainScreenHeight(screens.screens()));
    };
    windows.placement.toAppKit = [&screens](const QRect& r) {
        return overlays::screenFrame(r, overlays::mainScreenHeight(screens.screens()));
    };
    windows.sheets.practice = [](core::store::AppStore& forStore, QWidget* shell) {
        return new tutorial::PracticeSheet(forStore, shell);
    };
    // The placement is copied into the closure, since `windows` itself is moved into the presenter
    // later. Its callbacks have to be filled in before this point, because the copy is taken now.
    windows.makeOnboarding = [&screens, &accessibility, placement = windows.placement](
                                 core::store::AppStore& forStore, std::function<void()> onClosed) -> QWidget* {
        onboarding::OnboardingView::Services services;
        services.announce = [&accessibility](const std::string& text) { accessibility.postAnnouncement(text, 90); };
        services.screenRoom = [placement] { return placement.contentHeightRoom(); };
        services.screens = [&screens] {
            std::vector<core::onboarding::ConnectedScreen> connected;
            for (const auto& screen : screens.screens()) connected.push_back({screen.displayID, screen.builtIn});
            return connected;
        };
        // The window is created without an owner and handed to the caller as a bare pointer. It is
        // centred by its size, so it must be fully built before it is moved.
        auto* window = new onboarding::OnboardingWindow(forStore, std::move(services), std::move(onClosed));
        window->move(placement.centred(window->size()).topLeft());
        return window;
    };
    windows.defaults = &ports_.userDefaults();
    windows.activation = activation_.get();
    windows.activateApplication = [&application] { application.activate(); };
    windows.currentAppleEvent = [&application] { return application.currentAppleEvent(); };
    windows.services.beep = [&system] { system.beep(); };
    windows.services.screens = [&screens] { return screens.screens(); };
    windows.services.chooseApplications = [&panels = ports_.filePanels(),
                                           &workspace = ports_.workspace()](bool multiple) {
        // Folders that are no application bundle (no identifier) are passed over.
        std::vector<std::string> identifiers;
        // The result may be shorter than the user's choice, or empty, as each path without an
        // identifier is dropped.
        for (const auto& path : dialogs::chooseApplications(panels, multiple))
            if (auto identifier = workspace.bundleIdentifier(path.string()); identifier && !identifier->empty())
                identifiers.push_back(*identifier);
        return identifiers;
    };
    // The sheet of a captured desk, over the settings window.
    windows.sheets.deskCapture = [](core::store::AppStore& store, const core::profiles::DeskCaptureRequest& request,
                                    QWidget* window) -> QDialog* {
        return new profiles::DeskCaptureSheet(store, request, window);
    };
    windows.services.announce = [&accessibility](const std::string& message) {
        accessibility.postAnnouncement(message, 90);
    };
    windows.services.voiceOverRunning = [&workspace] { return workspace.isVoiceOverEnabled(); };
    // Moves the window environment away, so all its services must be set above. The store and the
    // updater are handed over separately, right after the presenter is made.
    windows_ = std::make_unique<settings::WindowPresenter>(std::move(windows));
    settings::WindowPresenter::installShared(windows_.get());
    windows_->setStore(store_);
    windows_->setUpdater(updater_.get());
}

// Members are released by hand so that the parts using the store go before it: panel, windows,
// sheets, menus and status item first, the store near the end. Reordering the resets could leave
// one of them with a reference to a store that is gone.
AppDelegate::~AppDelegate() {
    panel_.reset();
    windows_.reset();
    sheets_.reset();
    mainMenu_.reset();
    commands_.reset();
    statusItem_.reset();
    // The shared pointer is cleared while the controller is still alive; the controller itself is
    // destroyed with the remaining members, after this body.
    menu_bar::ActivationPolicyController::installShared(nullptr);
    // Done explicitly because the center is shared: dropping one reference would not release the
    // keys while another owner remains.
    hotKeys_->unregisterAll();
    direction_.reset();
    store_.reset();
    // The driver was installed with the main executor and the clock, both members, so it has to be
    // taken out before they are destroyed.
    motion::AnimationDriver::uninstall();
    // The ports may go after this: texts fall back to English and memory.
    core::localization::Localizer::shared().setEnvironment({});
}

panel::MenuPanel::Services AppDelegate::panelServices() {
    panel::MenuPanel::Services services;
    services.statusItem = &ports_.statusItem();
    // The panel is created before the status item, so the item is looked up at each call, and
    // nullopt is the answer until it exists.
    services.item = [this]() -> std::optional<core::ports::StatusItemRef> {
        if (!statusItem_) return std::nullopt;
        return statusItem_->item();
    };
    services.screens = &ports_.screens();
    services.defaults = &ports_.userDefaults();
    // Both flags are read afresh at each call; the panel holds no copy that could go stale.
    services.updates = [this] {
        return core::menu_panel::UpdateAvailability{updater_->configured(), updater_->canCheck()};
    };
    services.checkForUpdates = [this] { updater_->checkForUpdates(); };
    services.quit = [this] { requestQuit(); };
    services.notifications = &ports_.notifications();
    services.announce = [&accessibility = ports_.accessibility()](const std::string& message) {
        // A banner's message is read at once, at the high priority.
        accessibility.postAnnouncement(message, 90);  // NSAccessibilityPriorityHigh
    };
    services.hostBundleID = core::identity::AppIdentity::bundleID();
    services.place = [&screens = ports_.screens()](QWidget& window, const core::geometry::Rect& frame) {
        window.setGeometry(overlays::desktopFrame(frame, overlays::mainScreenHeight(screens.screens())));
    };
    return services;
}

void AppDelegate::presentWindow() { windows_->present(); }

// The store's callbacks come first because the launch started further down may already use them.
// The panel precedes the status item, whose click toggles it.
void AppDelegate::applicationDidFinishLaunching() {
    store_->presentSettings = [this] { presentWindow(); };
    store_->presentFeedback = [this] { windows_->presentFeedback(); };
    store_->checkForUpdates = [this] {
        // Without a configured updater, a request to check for updates opens the website's
        // download page instead of doing nothing.
        if (updater_->configured()) {
            updater_->checkForUpdates();
            return;
        }
        store_->openWebsite("download");
    };
    // Applied before the first window can be shown, so that the Dock setting is already in force
    // when one appears.
    activation_->setShowInDock(store_->settings().showInDock);
    panel_ = std::make_unique<panel::MenuPanel>(store_, panelServices());
    // The panel's update row follows the updater while the panel shows.
    connect(updater_.get(), &updates::UpdateService::canCheckChanged, this, [this] {
        // The updater can signal while there is no panel or while the panel has no view, so both
        // are tested.
        if (panel_ && panel_->view()) panel_->view()->refresh();
    });
    statusItem_ = std::make_unique<menu_bar::StatusItemController>(ports_.statusItem(), *store_,
                                                                   [this] { panel_->toggle(); });
    // Read once: the window at start follows the launch as it began.
    const bool launchedAtLogin = windows_->launchedAtLogin();
    // Read before the launch and captured by the continuation. If the user finishes onboarding
    // while the launch is running, the second decision still sees the old value and follows how
    // this start began.
    const bool onboarded = store_->settings().onboarded;
    using core::onboarding::LaunchPlan;
    // Onboarding shows at once, before the launch is over; nothing shows at login.
    if (LaunchPlan::window(onboarded, launchedAtLogin, false) == LaunchPlan::Window::onboarding) presentWindow();
    // The launch is spawned, so this function returns without waiting for it. The continuation
    // runs when the launch task has finished, the first moment at which the readiness says whether
    // something blocks the application.
    core::runtime::spawn(*main_, waitThen(store_->launch(), [this, onboarded, launchedAtLogin] {
                             const bool blocked = store_->readiness() != core::store::Readiness::ready;
                             if (LaunchPlan::window(onboarded, launchedAtLogin, blocked) != LaunchPlan::Window::settings)
                                 return;
                             // The section is chosen before the window is presented, so the window
                             // opens on it.
                             store_->setSelectedSection(core::settings_index::SettingsSectionID::general);
                             presentWindow();
                         }));
}

// A URL that does not parse is dropped silently. A parsed one holds a single kind of link, and the
// branch for that kind is picked at compile time.
void AppDelegate::handle(const std::string& url) {
    auto link = KorvixDeepLink::parse(url);
    if (!link) return;
    std::visit(
        [&](const auto& value) {
            using V = std::decay_t<decltype(value)>;
            using Section = core::settings_index::SettingsSectionID;
            // Profiles is the one destination with its own section; whatever else a navigation
            // link names opens General.
            if constexpr (std::is_same_v<V, KorvixDeepLink::Navigate>) {
                store_->openSection(value.destination == KorvixDeepLink::Destination::profiles ? Section::profiles
                                                                                              : Section::general);
                presentWindow();
            } else if constexpr (std::is_same_v<V, KorvixDeepLink::SettingsPane>) {
                store_->openSection(value.section);
                presentWindow();
            } else if constexpr (std::is_same_v<V, KorvixDeepLink::Automation>) {
                // The store and the command are parameters, not captures: they are copied into the
                // coroutine's frame and last as long as the task. Captures would belong to the
                // lambda object, which is gone once this branch ends.
                auto work = [](std::shared_ptr<core::store::AppStore> store,
                               KorvixDeepLink::Command command) -> core::runtime::Task<void> {
                    co_await store->performAutomation(std::move(command));
                };
                core::runtime::spawn(*main_, work(store_, value.command));
            } else if constexpr (std::is_same_v<V, KorvixDeepLink::Profile>) {
                // A link can come from any page or program: a profile or a desk
                // changes the Dock and opens or quits apps, so the user confirms
                // first. Pause and the layout verbs only move windows.
                store_->requestProfileFromLink(value.selector);
            } else if constexpr (std::is_same_v<V, KorvixDeepLink::RestoreDesk>) {
                store_->requestDeskFromLink(value.selector);
            } else {
                // The kinds of link not named above end here and pause. A new kind added to the
                // link type would compile and pause too, so give it a branch of its own.
                core::runtime::spawn(*main_, store_->pauseAndRestore());
            }
        },
        link->value);
}

// The first request starts the store's shutdown and returns; the application quits when that is
// done. A second request while it is still running stops waiting and quits at once.
void AppDelegate::requestQuit() {
    if (quitting_) {
        answerTermination();
        return;
    }
    quitting_ = true;
    // The end of the shutdown and the timer below both lead to answerTermination(), and whichever
    // comes first does the quitting.
    core::runtime::spawn(*main_, waitThen(store_->shutdown(), [this] { answerTermination(); }));
    // The timer has this object as its context, so it is dropped if the delegate is destroyed
    // first. It is not cancelled after a quick shutdown, hence the test at its start.
    QTimer::singleShot(quitWatchdogMilliseconds, this, [this] {
        if (answeredTermination_) return;
        // The limit is kept in milliseconds and logged in seconds: 2500 would read as 2.5.
        core::logging::Log::app().error("quit took longer than {} s; quitting anyway",
                                        quitWatchdogMilliseconds / 1000.0);
        answerTermination();
    });
}

// May be called repeatedly from the shutdown, the timer and a second quit request; the flag lets
// one call through. The hot keys are released before quit() asks the event loop to end, so they
// are free again even if the delegate is destroyed later.
void AppDelegate::answerTermination() {
    if (answeredTermination_) return;
    answeredTermination_ = true;
    hotKeys_->unregisterAll();
    QCoreApplication::quit();
}

}  // namespace korvix_ui::delegate
