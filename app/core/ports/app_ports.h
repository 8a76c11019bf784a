#pragma once
// Every system service of the application, one port each: what the program
// reaches macOS through. The composition root gets one set from the simulated
// desktop (its daemon, or one inside the process) and hands each port to the
// code that needs it; tests use a simulated desktop in virtual time.

#include "app/core/defaults/user_defaults.h"
#include "app/core/ports/accessibility_port.h"
#include "app/core/ports/app_windows_port.h"
#include "app/core/ports/application_port.h"
#include "app/core/ports/file_panels_port.h"
#include "app/core/ports/hot_keys_port.h"
#include "app/core/ports/login_item_port.h"
#include "app/core/ports/notifications_port.h"
#include "app/core/ports/pasteboard_port.h"
#include "app/core/ports/run_loop_port.h"
#include "app/core/ports/screens_port.h"
#include "app/core/ports/status_item_port.h"
#include "app/core/ports/system_port.h"
#include "app/core/ports/tools_port.h"
#include "app/core/ports/updater_port.h"
#include "app/core/ports/workspace_port.h"
#include "app/core/preferences/preference_domains.h"
#include "app/core/setup_check/mac_setup_reader.h"

namespace korvix_app::ports {

class AppPorts {
public:
    virtual ~AppPorts() = default;

    virtual ScreensPort& screens() = 0;
    virtual NotificationsPort& notifications() = 0;
    virtual HotKeysPort& hotKeys() = 0;
    virtual AccessibilityPort& accessibility() = 0;
    virtual WorkspacePort& workspace() = 0;
    virtual ToolsPort& tools() = 0;
    virtual PasteboardPort& pasteboard() = 0;
    virtual SystemPort& system() = 0;
    virtual LoginItemPort& loginItem() = 0;
    virtual StatusItemPort& statusItem() = 0;
    virtual ApplicationPort& application() = 0;
    // The application's own windows on the desktop.
    virtual AppWindowsPort& appWindows() = 0;
    virtual FilePanelsPort& filePanels() = 0;
    // The update framework.
    virtual UpdaterPort& updater() = 0;
    virtual RunLoopPort& runLoop() = 0;
    // Other programs' preference domains ("com.apple.dock" ...).
    virtual preferences::PreferenceDomains& preferenceDomains() = 0;
    // The application's own defaults ("korvix.language" ...).
    virtual defaults::UserDefaults& userDefaults() = 0;
    // The process listing and the macOS version the setup check reads.
    virtual setup_check::MacSetupSystem& setupSystem() = 0;
};

}  // namespace korvix_app::ports
