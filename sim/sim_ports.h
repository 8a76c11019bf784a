#pragma once
// The whole set of ports of one client of a simulated desktop in this process:
// one object per port, all over the same client and the one shared desktop.
// Tests and the in-process engine use it directly; the daemon keeps one per
// connection and answers the wire's calls with it.

#include <memory>
#include <string>

#include "sim/app/sim_app_ports.h"
#include "sim/in_process.h"
#include "sim/sim_accessibility.h"
#include "sim/sim_client.h"
#include "sim/sim_clock.h"
#include "sim/sim_displays.h"
#include "sim/sim_input_tap.h"
#include "sim/sim_processes.h"
#include "sim/sim_run_loop.h"
#include "sim/sim_text_input.h"
#include "sim/sim_ui.h"
#include "sim/sim_window_server.h"
#include "sim/sim_workspace.h"

namespace korvix::sim {

class SimPorts final : public InProcessPorts {
public:
    // `pid`: the client's process; none for this one.
    SimPorts(std::shared_ptr<SimDesktop> desktop, std::shared_ptr<ClientInbox> inbox,
             std::string client_name, std::optional<macos::Pid> pid = std::nullopt);

    SimAccessibility& accessibility() override { return accessibility_; }
    SimWindowServer& window_server() override { return window_server_; }
    SimDisplays& displays() override { return displays_; }
    SimInputTap& input_tap() override { return input_tap_; }
    SimProcesses& processes() override { return processes_; }
    SimWorkspace& workspace() override { return workspace_; }
    SimRunLoop& run_loop() override { return run_loop_; }
    SimUi& ui() override { return ui_; }
    SimClock& clock() override { return clock_; }
    SimTextInput& text_input() override { return text_input_; }

    // The menu-bar application's ports of the same client (sim/app/).
    SimAppScreens& app_screens() { return app_screens_; }
    SimAppNotifications& app_notifications() { return app_notifications_; }
    SimAppHotKeys& app_hot_keys() { return app_hot_keys_; }
    SimAppAccessibility& app_accessibility() { return app_accessibility_; }
    SimAppWorkspace& app_workspace() { return app_workspace_; }
    SimAppTools& app_tools() { return app_tools_; }
    SimAppPasteboard& app_pasteboard() { return app_pasteboard_; }
    SimAppSystem& app_system() { return app_system_; }
    SimAppLoginItem& app_login_item() { return app_login_item_; }
    SimAppStatusItem& app_status_item() { return app_status_item_; }
    SimAppApplication& app_application() { return app_application_; }
    SimAppPreferences& app_preferences() { return app_preferences_; }
    SimAppDefaults& app_defaults() { return app_defaults_; }
    SimAppSetupSystem& app_setup_system() { return app_setup_system_; }
    SimAppWindows& app_windows() { return app_windows_; }
    SimAppFilePanels& app_file_panels() { return app_file_panels_; }
    SimAppUpdater& app_updater() { return app_updater_; }
    // The client's own side (its callbacks and its queue), for the application's run loop.
    ClientSide& side() { return client_.side(); }

    ClientId client_id() const override { return client_.id(); }
    std::uint64_t posted_events() override { return client_.side().inbox().posted_count(); }

private:
    SimClient client_;
    SimAccessibility accessibility_{client_};
    SimWindowServer window_server_{client_};
    SimDisplays displays_{client_};
    SimInputTap input_tap_{client_};
    SimProcesses processes_{client_};
    SimWorkspace workspace_{client_};
    SimRunLoop run_loop_{client_};
    SimUi ui_{client_};
    SimClock clock_{client_};
    SimTextInput text_input_{client_};
    SimAppScreens app_screens_{client_};
    SimAppNotifications app_notifications_{client_};
    SimAppHotKeys app_hot_keys_{client_};
    SimAppAccessibility app_accessibility_{client_};
    SimAppWorkspace app_workspace_{client_};
    SimAppTools app_tools_{client_};
    SimAppPasteboard app_pasteboard_{client_};
    SimAppSystem app_system_{client_};
    SimAppLoginItem app_login_item_{client_};
    SimAppStatusItem app_status_item_{client_};
    SimAppApplication app_application_{client_};
    SimAppPreferences app_preferences_{client_};
    SimAppDefaults app_defaults_{client_};
    SimAppSetupSystem app_setup_system_{client_};
    SimAppWindows app_windows_{client_};
    SimAppFilePanels app_file_panels_{client_};
    SimAppUpdater app_updater_{client_};
};

}  // namespace korvix::sim
