// The menu-bar application's ports of a program connected to the daemon. Every
// call on the application's wire lists is forwarded as it is; written out here
// is what the client keeps on its own side: the callbacks (the desktop gets
// their tokens), the buffers of the process listing, and its run loop.

#include <map>

#include "sim/app/app_run_loop.h"
#include "sim/wire/wire_forwarding.h"

namespace korvix::sim::wire {

namespace {

using namespace forwarding;
namespace ports = korvix_app::ports;

using ForwardedAppScreens = KORVIX_SIM_WIRE_FORWARDED(ports::ScreensPort, KORVIX_SIM_APP_SCREENS_CALLS);
using ForwardedAppHotKeys = KORVIX_SIM_WIRE_FORWARDED(ports::HotKeysPort, KORVIX_SIM_APP_HOT_KEYS_CALLS);
using ForwardedAppAccessibility = KORVIX_SIM_WIRE_FORWARDED(ports::AccessibilityPort,
                                                            KORVIX_SIM_APP_ACCESSIBILITY_CALLS);
using ForwardedAppWorkspace = KORVIX_SIM_WIRE_FORWARDED(ports::WorkspacePort, KORVIX_SIM_APP_WORKSPACE_CALLS);
using ForwardedAppTools = KORVIX_SIM_WIRE_FORWARDED(ports::ToolsPort, KORVIX_SIM_APP_TOOLS_CALLS);
using ForwardedAppPasteboard = KORVIX_SIM_WIRE_FORWARDED(ports::PasteboardPort, KORVIX_SIM_APP_PASTEBOARD_CALLS);
using ForwardedAppSystem = KORVIX_SIM_WIRE_FORWARDED(ports::SystemPort, KORVIX_SIM_APP_SYSTEM_CALLS);
using ForwardedAppLoginItem = KORVIX_SIM_WIRE_FORWARDED(ports::LoginItemPort, KORVIX_SIM_APP_LOGIN_ITEM_CALLS);
using ForwardedAppStatusItem = KORVIX_SIM_WIRE_FORWARDED(ports::StatusItemPort,
                                                         KORVIX_SIM_APP_STATUS_ITEM_CALLS);
using ForwardedAppApplication = KORVIX_SIM_WIRE_FORWARDED(ports::ApplicationPort,
                                                          KORVIX_SIM_APP_APPLICATION_CALLS);
using ForwardedAppPreferences = KORVIX_SIM_WIRE_FORWARDED(korvix_app::preferences::PreferenceDomains,
                                                          KORVIX_SIM_APP_PREFERENCES_CALLS);
using ForwardedAppDefaults = KORVIX_SIM_WIRE_FORWARDED(korvix_app::defaults::UserDefaults,
                                                       KORVIX_SIM_APP_DEFAULTS_CALLS);
using ForwardedAppSetupSystem = KORVIX_SIM_WIRE_FORWARDED(korvix_app::setup_check::MacSetupSystem,
                                                          KORVIX_SIM_APP_SETUP_SYSTEM_CALLS);
using ForwardedAppWindows = KORVIX_SIM_WIRE_FORWARDED(ports::AppWindowsPort, KORVIX_SIM_APP_WINDOWS_CALLS);
using ForwardedAppFilePanels = KORVIX_SIM_WIRE_FORWARDED(ports::FilePanelsPort, KORVIX_SIM_APP_FILE_PANELS_CALLS);
using ForwardedAppUpdater = KORVIX_SIM_WIRE_FORWARDED(ports::UpdaterPort, KORVIX_SIM_APP_UPDATER_CALLS);

// Derives straight from WirePort, unlike its neighbours: this port's wire list holds only STEP
// entries, so there is no override to generate and both are written here. The observer pointer
// goes into the callback table beside the callback and is the key by which a removal finds its
// tokens.
class WireAppNotifications final : public WirePort<ports::NotificationsPort> {
public:
    using WirePort::WirePort;

    void addObserver(ports::NotificationCenter center, std::string_view name, ports::NotificationCallback callback,
                     void* observer) override {
        // Without a callback there is nothing to run here, so the desktop is not asked to observe
        // at all.
        if (!callback) return;
        send<&SimAppNotifications::add_observer_with_token>(center, name, side().callbacks().add(callback, observer));
    }
    void removeObserver(ports::NotificationCenter center, void* observer) override {
        // One observer may hold several tokens, for example after observing two names, and each is
        // taken back by a call of its own. The lookup goes by the pointer alone, so the center
        // travels with every token.
        for (std::uint64_t token : side().callbacks().tokens_with(observer)) {
            send<&SimAppNotifications::remove_observer_with_token>(center, token);
            // Comes after the removal: dropping first would leave a gap in which one more
            // notification could be queued for an observer that its owner may destroy as soon as
            // this returns.
            side().drop_queued(RemovedAppNotificationObserver{token, center});
        }
    }
};

class WireAppHotKeys final : public ForwardedAppHotKeys {
public:
    using ForwardedAppHotKeys::ForwardedAppHotKeys;

    // The token is an argument of the call, so the handler is in the table before the desktop
    // hears of it, and a press that comes right away finds it. A null handler is refused here with
    // paramError; otherwise the status is the desktop's.
    ports::OsStatus installHotKeyHandler(ports::HotKeyPressHandler handler, void* context) override {
        if (!handler) return ports::os_status::paramError;
        return send<&SimAppHotKeys::install_handler_with_token>(side().callbacks().add(handler, context));
    }
};

class WireAppStatusItem final : public ForwardedAppStatusItem {
public:
    using ForwardedAppStatusItem::ForwardedAppStatusItem;

    // A null action travels as token 0 and adds nothing to the callback table. A real one is added
    // together with its target, so what crosses the socket is a number and not an address of this
    // process.
    void setAction(ports::StatusItemRef item, ports::StatusItemAction action, void* target) override {
        send<&SimAppStatusItem::set_action_with_token>(item, action ? side().callbacks().add(action, target) : 0);
    }
};

class WireAppApplication final : public ForwardedAppApplication {
public:
    using ForwardedAppApplication::ForwardedAppApplication;

    // The call names no menu item, so one handler stands for the whole menu; null goes out as
    // token 0 here too.
    void setMenuActionHandler(ports::MenuActionHandler handler, void* context) override {
        send<&SimAppApplication::set_menu_action_handler_with_token>(handler ? side().callbacks().add(handler, context)
                                                                             : 0);
    }
};

class WireAppWindows final : public ForwardedAppWindows {
public:
    using ForwardedAppWindows::ForwardedAppWindows;

    void setEventHandler(ports::AppWindowEventHandler handler, void* context) override {
        send<&SimAppWindows::set_event_handler_with_token>(handler ? side().callbacks().add(handler, context) : 0);
    }
};

class WireAppUpdater final : public ForwardedAppUpdater {
public:
    using ForwardedAppUpdater::ForwardedAppUpdater;

    // Example: a first observer with token 7 finds 0 in the map, so nothing is dropped and 7 is
    // stored. A second one with token 9 is sent, the queued values for 7 are dropped, and 9 is
    // stored. A null observer then sends 0, drops what is queued for 9 and stores 0.
    void observeCanCheckForUpdates(ports::UpdaterControllerRef controller, ports::CanCheckForUpdatesObserver observer,
                                   void* context) override {
        const std::uint64_t token = observer ? side().callbacks().add(observer, context) : 0;
        send<&SimAppUpdater::observe_with_token>(controller, token);
        // Values on their way to the observer replaced go no further.
        std::uint64_t& current = observers_[controller.id];
        // Zero means the controller had no observer, either because operator[] has just made the
        // entry or because the last one was taken away. If the table gives back the token already
        // in use, its queued values are still wanted and stay.
        if (current && current != token) side().drop_queued(RemovedUpdaterObserver{current});
        current = token;
    }

private:
    std::map<std::uint64_t, std::uint64_t> observers_;  // controller, token
};

class WireAppSetupSystem final : public ForwardedAppSetupSystem {
public:
    using ForwardedAppSetupSystem::ForwardedAppSetupSystem;

    // The desktop cannot write into a buffer of this process, so the list comes back as a value
    // and is copied on this side. The cast is needed because the port declares the method const
    // while send works on a non-const object; the object itself is a non-const member of
    // WireAppPorts.
    int listAllPids(std::int32_t* buffer, int capacity) const override {
        auto* self = const_cast<WireAppSetupSystem*>(this);
        return fill_pid_buffer(self->send<&SimAppSetupSystem::list_all_pids>(), buffer, capacity);
    }
    // Only the pid crosses the socket. The buffer and its size stay here, which is why the
    // desktop's method has another shape than the port's.
    int processName(std::int32_t pid, char* buffer, std::uint32_t size) const override {
        auto* self = const_cast<WireAppSetupSystem*>(this);
        return fill_name_buffer(self->send<&SimAppSetupSystem::process_name_text>(pid), buffer, size);
    }
};

// Closes a forwarding base that needs no client code, taking over its constructors. An object of
// it can exist only when no pure virtual call is left, so an entry missing from a wire list shows
// up as a build error at the members below.
template <class Base>
class Plain final : public Base {
public:
    using Base::Base;
};

// All ports share one link and one client side, and with them one callback table and one queue.
// Desk is a private base, so callers of the ports do not see its functions.
class WireAppPorts final : public ports::AppPorts, ClientSide::Desk {
public:
    // The Desk base is complete at this point but the ports are not: side_ may be given the
    // reference, but must not reach a port through it yet.
    explicit WireAppPorts(std::shared_ptr<WireConnection> connection)
        : link_(std::move(connection)), side_(link_.inbox(), *this) {}

    ports::ScreensPort& screens() override { return screens_; }
    ports::NotificationsPort& notifications() override { return notifications_; }
    ports::HotKeysPort& hotKeys() override { return hotKeys_; }
    ports::AccessibilityPort& accessibility() override { return accessibility_; }
    ports::WorkspacePort& workspace() override { return workspace_; }
    ports::ToolsPort& tools() override { return tools_; }
    ports::PasteboardPort& pasteboard() override { return pasteboard_; }
    ports::SystemPort& system() override { return system_; }
    ports::LoginItemPort& loginItem() override { return loginItem_; }
    ports::StatusItemPort& statusItem() override { return statusItem_; }
    ports::ApplicationPort& application() override { return application_; }
    ports::AppWindowsPort& appWindows() override { return windows_; }
    ports::FilePanelsPort& filePanels() override { return filePanels_; }
    ports::UpdaterPort& updater() override { return updater_; }
    ports::RunLoopPort& runLoop() override { return runLoop_; }
    korvix_app::preferences::PreferenceDomains& preferenceDomains() override { return preferences_; }
    korvix_app::defaults::UserDefaults& userDefaults() override { return defaults_; }
    korvix_app::setup_check::MacSetupSystem& setupSystem() override { return setupSystem_; }

    // The application's wait happens in its own event loop; the desk is asked
    // only for the time while running what is pending.
    macos::Instant now() override {
        // The steady clock does not jump when the wall clock is set, and the cast brings its ticks
        // to the unit of macos::Duration.
        return std::chrono::time_point_cast<macos::Duration>(std::chrono::steady_clock::now());
    }
    void wait(macos::Instant) override {}
    // None of the ports handed out here is an event tap, so there is no verdict to send.
    void tap_verdict(std::uint64_t, bool) override {}

private:
    // The order of these members matters: side_ is built from the inbox of link_, and the ports
    // and the run loop are built from these two. Destruction runs the other way, so both outlive
    // everything that refers to them.
    WireLink link_;
    ClientSide side_;
    Plain<ForwardedAppScreens> screens_{link_, side_};
    WireAppNotifications notifications_{link_, side_};
    WireAppHotKeys hotKeys_{link_, side_};
    Plain<ForwardedAppAccessibility> accessibility_{link_, side_};
    Plain<ForwardedAppWorkspace> workspace_{link_, side_};
    Plain<ForwardedAppTools> tools_{link_, side_};
    Plain<ForwardedAppPasteboard> pasteboard_{link_, side_};
    Plain<ForwardedAppSystem> system_{link_, side_};
    Plain<ForwardedAppLoginItem> loginItem_{link_, side_};
    WireAppStatusItem statusItem_{link_, side_};
    WireAppApplication application_{link_, side_};
    Plain<ForwardedAppPreferences> preferences_{link_, side_};
    Plain<ForwardedAppDefaults> defaults_{link_, side_};
    WireAppSetupSystem setupSystem_{link_, side_};
    WireAppWindows windows_{link_, side_};
    Plain<ForwardedAppFilePanels> filePanels_{link_, side_};
    WireAppUpdater updater_{link_, side_};
    // Gets the client side but no link: the run loop itself makes no forwarded calls of its own.
    AppRunLoop runLoop_{side_};
};

}  // namespace

std::unique_ptr<korvix_app::ports::AppPorts> wire_app_ports(std::shared_ptr<WireConnection> connection) {
    return std::make_unique<WireAppPorts>(std::move(connection));
}

}  // namespace korvix::sim::wire
