#pragma once
// The menu-bar application's ports, connected straight to a SimDesktop in this
// process: one client of the desktop, like the engine's in-process ports.
// Tests hold the desktop (to drive it) and these ports (for the code under test).

#include <memory>
#include <string>

#include "app/core/ports/app_ports.h"
#include "sim/app/app_run_loop.h"
#include "sim/sim_ports.h"

namespace korvix::sim {

class InProcessAppPorts final : public app_ports::AppPorts {
public:
    InProcessAppPorts(std::shared_ptr<SimDesktop> desktop, std::string clientName);

    app_ports::ScreensPort& screens() override { return ports_.app_screens(); }
    app_ports::NotificationsPort& notifications() override { return ports_.app_notifications(); }
    app_ports::HotKeysPort& hotKeys() override { return ports_.app_hot_keys(); }
    app_ports::AccessibilityPort& accessibility() override { return ports_.app_accessibility(); }
    app_ports::WorkspacePort& workspace() override { return ports_.app_workspace(); }
    app_ports::ToolsPort& tools() override { return ports_.app_tools(); }
    app_ports::PasteboardPort& pasteboard() override { return ports_.app_pasteboard(); }
    app_ports::SystemPort& system() override { return ports_.app_system(); }
    app_ports::LoginItemPort& loginItem() override { return ports_.app_login_item(); }
    app_ports::StatusItemPort& statusItem() override { return ports_.app_status_item(); }
    app_ports::ApplicationPort& application() override { return ports_.app_application(); }
    app_ports::AppWindowsPort& appWindows() override { return ports_.app_windows(); }
    app_ports::FilePanelsPort& filePanels() override { return ports_.app_file_panels(); }
    app_ports::UpdaterPort& updater() override { return ports_.app_updater(); }
    app_ports::RunLoopPort& runLoop() override { return runLoop_; }
    korvix_app::preferences::PreferenceDomains& preferenceDomains() override { return ports_.app_preferences(); }
    korvix_app::defaults::UserDefaults& userDefaults() override { return ports_.app_defaults(); }
    korvix_app::setup_check::MacSetupSystem& setupSystem() override { return ports_.app_setup_system(); }

    ClientId clientId() const { return ports_.client_id(); }

private:
    SimPorts ports_;
    AppRunLoop runLoop_{ports_.side()};
};

// Connects the application as a new client; dropping the ports disconnects it.
std::unique_ptr<InProcessAppPorts> connect_app_in_process(std::shared_ptr<SimDesktop> desktop,
                                                          std::string clientName = "Korvix");

}  // namespace korvix::sim
