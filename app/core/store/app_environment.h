#pragma once
// Everything outside the store's own memory, handed to it once when it is
// built: the main executor and the clock, the engine, the Accessibility trust
// check and prompt, the overlays and on-screen controllers, URL opening, the
// global hot keys, tool runs, the login item, the screens and displays, window
// titles and the system's notifications. Tests fill it with fakes;
// `headless` gives null objects for everything but what is named.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/catalog/input_source_shortcuts.h"
#include "app/core/desks/desk_system.h"
#include "app/core/dock/dock_store.h"
#include "app/core/engine_link/engine_controlling.h"
#include "app/core/process/child_process.h"
#include "app/core/ports/pasteboard_port.h"
#include "app/core/ports/system_port.h"
#include "app/core/runtime/clock.h"
#include "app/core/runtime/executor.h"
#include "app/core/runtime/task.h"
#include "app/core/setup_check/mac_setup_snapshot.h"
#include "app/core/store/service_interfaces.h"
#include "base/result.h"

namespace korvix_app::store {

enum class LoginItemStatus : std::uint8_t { notRegistered, enabled, requiresApproval, notFound };

// One screen's frame size in points.
struct ScreenSize {
    double width = 0;
    double height = 0;
};

// What a save panel offers: the content types it allows ("public.json") and
// the file name it proposes.
struct SavePanelRequest {
    std::vector<std::string> allowedContentTypes;
    std::string proposedName;
};

// What an open panel offers: the content types it allows ("public.json").
struct OpenPanelRequest {
    std::vector<std::string> allowedContentTypes;
};

using ToolResult = korvix::Result<std::int32_t, process::LaunchFailure>;

struct AppEnvironment {
    // The main executor (the store and every task it starts run there) and the clock.
    runtime::Executor* executor = nullptr;
    const runtime::Clock* clock = nullptr;
    // The serial queue of the store's files (settings.json, the last desk, the
    // Dock backup's date) and the engine's configuration: the main executor
    // when none is given, as in tests that run all in virtual time. Shared:
    // the writers on it need it until the store has gone, however late that is.
    std::shared_ptr<runtime::Executor> fileQueue;

    std::shared_ptr<engine_link::EngineControlling> engine;
    // Whether the application holds the Accessibility permission now (no prompt).
    std::function<bool()> isTrusted = [] { return false; };
    // Asks for the permission with the system's prompt; whether it is held now.
    std::function<bool()> promptForTrust = [] { return false; };
    // The overlay presenter; its argument is called with a window id when the
    // user clicks a window in the minimap.
    std::function<std::shared_ptr<OverlayPresenting>(std::function<void(std::int64_t)> focusWindow)> overlays =
        [](std::function<void(std::int64_t)>) { return std::make_shared<NoOverlays>(); };
    ControllerFactories controllers;
    // Opens a URL: a web page, a System Settings pane, a folder.
    std::function<void(const std::string& url)> open = [](const std::string&) {};
    // Shows a file selected in the file viewer.
    std::function<void(const std::filesystem::path& file)> revealInFileViewer = [](const std::filesystem::path&) {};
    // Shows a save panel and waits for the user: the file chosen, none when
    // they cancelled.
    std::function<std::optional<std::filesystem::path>(const SavePanelRequest&)> chooseSaveFile =
        [](const SavePanelRequest&) { return std::optional<std::filesystem::path>(); };
    // Shows an open panel for one file and waits for the user: the file
    // chosen, none when they cancelled.
    std::function<std::optional<std::filesystem::path>(const OpenPanelRequest&)> chooseOpenFile =
        [](const OpenPanelRequest&) { return std::optional<std::filesystem::path>(); };
    // The general pasteboard; none copies nothing.
    ports::PasteboardPort* pasteboard = nullptr;
    std::function<ports::OsVersion()> operatingSystemVersion = [] { return ports::OsVersion{}; };
    std::shared_ptr<HotKeyRegistering> hotkeys = std::make_shared<NoHotKeys>();
    // Runs a program to its end, off the main executor.
    std::function<runtime::Task<ToolResult>(std::filesystem::path program, std::vector<std::string> arguments)>
        runTool;
    std::function<LoginItemStatus()> loginItemStatus = [] { return LoginItemStatus::notRegistered; };
    // Registers (true) or unregisters the login item.
    std::function<korvix::Status(bool on)> setLoginItem = [](bool) { return korvix::Status{}; };
    std::function<void()> openLoginItemsSettings = [] {};
    // Whether the application may change the system: the login item, change
    // notices, system hot keys, the Dock. Off in previews and checks.
    bool touchesSystem = true;
    // Where macOS's own shortcuts are read; none reads as no shortcuts.
    std::shared_ptr<catalog::SystemShortcutReading> systemShortcuts;

    // The screens' frame sizes, main screen first.
    std::function<std::vector<ScreenSize>()> screens = [] { return std::vector<ScreenSize>{}; };
    // The ids of the displays connected now; empty when they cannot be read.
    std::function<std::vector<std::uint32_t>()> connectedDisplays = [] { return std::vector<std::uint32_t>{}; };
    // Whether the application itself is the active one.
    std::function<bool()> isApplicationActive = [] { return false; };
    // The bundle identifiers of the running applications, in the system's order.
    std::function<std::vector<std::string>()> runningBundleIdentifiers = [] { return std::vector<std::string>{}; };
    // Reads what the setup check needs of the Mac, off the main executor, given
    // the running applications' bundle identifiers; none: no check is made.
    std::function<runtime::Task<setup_check::MacSetupSnapshot>(std::vector<std::string>)> readSetup;
    // The titles of the windows, read through Accessibility off the main executor.
    std::function<runtime::Task<WindowTitles>(std::vector<engine_link::EngineState::ManagedWindow>)> readTitles;
    std::shared_ptr<SystemNotifications> notifications;
    // Asks the application to quit (the minimap's menu).
    std::function<void()> terminate = [] {};
    // The engine's log file.
    std::filesystem::path engineLog;

    // The Dock; none: the system's Dock when the application may touch the
    // system, else a Dock in memory.
    std::shared_ptr<dock::DockStore> dockStore;
    // Where every Dock operation runs, one at a time; none: a queue of the
    // store's own.
    runtime::Executor* dockQueue = nullptr;
    // Other programs' preferences: the Dock's for the system Dock store, the
    // window manager's that setup fixes change. None: they are not read.
    preferences::PreferenceDomains* preferenceDomains = nullptr;
    // The machine's Dock tools, for the system Dock store.
    dock::DockMachine dockMachine;
    // Other applications and the machine, as desks reach them.
    desks::DeskSystem desk;
};

}  // namespace korvix_app::store
