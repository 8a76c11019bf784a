/*
 * Declares the classes through which one client of the desktop serves the application's port
 * interfaces. Each holds only a reference to a SimClient, so that client must outlive them, and
 * ports made over the same client share its id, callbacks and world. The overrides are what the
 * application calls; the extra snake_case methods beneath them deal in plain values and tokens.
 * Several ports depend on order: a status item or updater controller is created before it is used,
 * and a window element is read from its application first.
 */
#pragma once
// The menu-bar application's ports as the simulated desktop answers one
// client: one class per port, each over the client (SimClient) like the
// engine's port classes. A call that takes a callback keeps the function on
// the client's side and passes its token to a `..._with_token` step, which is
// what the desktop stores; a call with output buffers has a step that returns
// the values (`list_all_pids`), so both also work over the daemon's socket.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ports/app_ports.h"

namespace korvix::sim {

// A forward declaration is enough, as the classes here only keep a reference; the source files
// that use the client include its full header.
class SimClient;
namespace app_ports = korvix_app::ports;

class SimAppScreens final : public app_ports::ScreensPort {
public:
    explicit SimAppScreens(SimClient& client) : client_(client) {}
    std::vector<app_ports::Screen> screens() override;
    app_ports::OnlineDisplays onlineDisplayList() override;
    korvix_app::geometry::Point mouseLocation() override;

private:
    SimClient& client_;
};

// An entry is added under a center and a name but removed by center and observer pointer. One
// removeObserver call therefore drops that observer's entries for every name in the center.
class SimAppNotifications final : public app_ports::NotificationsPort {
public:
    explicit SimAppNotifications(SimClient& client) : client_(client) {}
    void addObserver(app_ports::NotificationCenter center, std::string_view name,
                     app_ports::NotificationCallback callback, void* observer) override;
    void removeObserver(app_ports::NotificationCenter center, void* observer) override;

    // The name is copied into the stored entry, so the view has to last only for the call. Adding
    // the same name and token twice stores two entries.
    void add_observer_with_token(app_ports::NotificationCenter center, std::string_view name,
                                 std::uint64_t callback);
    // Matches on client, center and token together, so a token passed with the wrong center
    // removes nothing.
    void remove_observer_with_token(app_ports::NotificationCenter center, std::uint64_t callback);

private:
    SimClient& client_;
};

// Handlers and chords are stored separately, and neither call requires the other to come first. A
// chord can be held once across the whole desktop, while its ref works only for the client that
// registered it.
class SimAppHotKeys final : public app_ports::HotKeysPort {
public:
    explicit SimAppHotKeys(SimClient& client) : client_(client) {}
    // A null handler is refused with paramError and nothing is stored.
    app_ports::OsStatus installHotKeyHandler(app_ports::HotKeyPressHandler handler, void* context) override;
    // The options have no effect here. On failure the ref in the result is empty, so the status
    // must be read before the ref is kept.
    app_ports::HotKeyRegistration registerEventHotKey(std::uint32_t keyCode, std::uint32_t modifiers,
                                                      app_ports::HotKeyID identity, std::uint32_t options) override;
    app_ports::OsStatus unregisterEventHotKey(app_ports::HotKeyRef ref) override;

    app_ports::OsStatus install_handler_with_token(std::uint64_t callback);

private:
    SimClient& client_;
};

// Elements are plain values that hold nothing open. One can outlast its window, and a later call
// with it then reports invalidElement instead of reaching another window.
class SimAppAccessibility final : public app_ports::AccessibilityPort {
public:
    explicit SimAppAccessibility(SimClient& client) : client_(client) {}
    bool isProcessTrusted() override;
    // Passing false only reads the trust state; passing true may change it as well as count a
    // prompt.
    bool isProcessTrustedWithOptions(bool prompt) override;
    app_ports::AxElement createApplication(app_ports::Pid pid) override;
    // Checks the value and stores nothing: a negative timeout gives illegalArgument, while zero
    // and above succeed.
    app_ports::AxError setMessagingTimeout(const app_ports::AxElement& element, float seconds) override;
    // The application element answers only the windows attribute and a window element only the
    // title; other attributes give attributeUnsupported. The result's value is a list of elements
    // in the first case and text in the second.
    app_ports::AxCopyResult copyAttributeValue(const app_ports::AxElement& element,
                                               std::string_view attribute) override;
    bool windowNumberLookupAvailable() override;
    // Works without trust, unlike copyAttributeValue, and does not consult
    // windowNumberLookupAvailable itself.
    app_ports::AxWindowNumber windowNumber(const app_ports::AxElement& element) override;
    void postAnnouncement(std::string_view text, std::int32_t priority) override;

private:
    SimClient& client_;
};

// Applications are named by pid, by bundle identifier, or by URL or path, all in plain integers or
// strings, so the compiler will not catch one kind of string passed for another.
class SimAppWorkspace final : public app_ports::WorkspacePort {
public:
    explicit SimAppWorkspace(SimClient& client) : client_(client) {}
    bool openURL(std::string_view url) override;
    void activateFileViewerSelecting(const std::vector<std::string>& paths) override;
    std::vector<app_ports::RunningApplication> runningApplications() override;
    // A pid names at most one running application, hence an optional; a bundle identifier can
    // match several or none, hence the list in the next call.
    std::optional<app_ports::RunningApplication> runningApplication(app_ports::Pid pid) override;
    std::vector<app_ports::RunningApplication> runningApplicationsWithBundleIdentifier(
        std::string_view bundleID) override;
    std::optional<std::string> urlForApplication(std::string_view bundleID) override;
    app_ports::OpenApplicationResult openApplication(std::string_view url, bool activates) override;
    bool terminate(app_ports::Pid pid) override;
    app_ports::DisplayOptions displayOptions() override;
    bool isVoiceOverEnabled() override;
    std::optional<std::string> applicationName(std::string_view bundleID) override;
    std::optional<app_ports::ApplicationIcon> applicationIcon(std::string_view bundleID) override;
    std::optional<std::string> bundleIdentifier(std::string_view applicationPath) override;

private:
    SimClient& client_;
};

class SimAppTools final : public app_ports::ToolsPort {
public:
    explicit SimAppTools(SimClient& client) : client_(client) {}
    app_ports::ToolOutcome runTool(std::string_view path, const std::vector<std::string>& arguments,
                                   std::int64_t timeoutMs) override;

private:
    SimClient& client_;
};

// Follows the calls of NSPasteboard, where a writer clears the contents before setting a string
// and clearing returns the new change count.
class SimAppPasteboard final : public app_ports::PasteboardPort {
public:
    explicit SimAppPasteboard(SimClient& client) : client_(client) {}
    std::int64_t clearContents() override;
    bool setString(std::string_view text, std::string_view type) override;
    std::optional<std::string> stringForType(std::string_view type) override;

private:
    SimClient& client_;
};

class SimAppSystem final : public app_ports::SystemPort {
public:
    explicit SimAppSystem(SimClient& client) : client_(client) {}
    std::optional<double> bootTime() override;
    app_ports::OsVersion operatingSystemVersion() override;
    std::vector<std::string> preferredLanguages() override;
    void beep() override;

private:
    SimClient& client_;
};

class SimAppLoginItem final : public app_ports::LoginItemPort {
public:
    explicit SimAppLoginItem(SimClient& client) : client_(client) {}
    app_ports::LoginItemStatus status() override;
    std::optional<std::string> registerItem() override;
    std::optional<std::string> unregisterItem() override;
    void openSystemSettingsLoginItems() override;

private:
    SimClient& client_;
};

// Each call after statusItemCreate takes the ref it returned, so one client can tell several items
// apart.
class SimAppStatusItem final : public app_ports::StatusItemPort {
public:
    explicit SimAppStatusItem(SimClient& client) : client_(client) {}
    app_ports::StatusItemRef statusItemCreate(double length) override;
    void statusItemRemove(app_ports::StatusItemRef item) override;
    void setImage(app_ports::StatusItemRef item, const app_ports::StatusItemImage& image) override;
    void setAlphaValue(app_ports::StatusItemRef item, double alpha) override;
    void setAccessibilityLabel(app_ports::StatusItemRef item, std::string_view label) override;
    void setToolTip(app_ports::StatusItemRef item, std::string_view tip) override;
    void setAction(app_ports::StatusItemRef item, app_ports::StatusItemAction action, void* target) override;
    std::optional<korvix_app::geometry::Rect> buttonFrame(app_ports::StatusItemRef item) override;

    // Takes a token in place of the action and its target, since both are addresses that would
    // mean nothing in another process.
    void set_action_with_token(app_ports::StatusItemRef item, std::uint64_t action);

private:
    SimClient& client_;
};

// Setting menus does not by itself show them: the menu bar takes them from this client only while
// it is active, has the regular policy and its list is not empty.
class SimAppApplication final : public app_ports::ApplicationPort {
public:
    explicit SimAppApplication(SimClient& client) : client_(client) {}
    bool setActivationPolicy(app_ports::ActivationPolicy policy) override;
    app_ports::ActivationPolicy activationPolicy() override;
    bool isActive() override;
    void activate() override;
    // Replaces the earlier menus as a whole; an empty list takes the application's menus out of
    // the bar.
    void setMainMenu(const std::vector<app_ports::Menu>& menus) override;
    void setMenuActionHandler(app_ports::MenuActionHandler handler, void* context) override;
    std::optional<app_ports::AppleEvent> currentAppleEvent() override;

    // A token of 0 is what a null handler becomes. A client with no handler entry loses its menu
    // choices, as they are not kept for a handler set later.
    void set_menu_action_handler_with_token(std::uint64_t handler);

private:
    SimClient& client_;
};

// The application's own windows: their records and pixels, and the handler
// that hears their input.
class SimAppWindows final : public app_ports::AppWindowsPort {
public:
    explicit SimAppWindows(SimClient& client) : client_(client) {}
    void setWindow(const app_ports::AppWindowRecord& record) override;
    void setWindowImage(std::uint64_t id, const app_ports::AppWindowImage& image) override;
    void removeWindow(std::uint64_t id) override;
    void setEventHandler(app_ports::AppWindowEventHandler handler, void* context) override;
    void postFocusChange(std::uint64_t window, std::string_view element) override;

    // Needs a token from this client's own callbacks, as the function and its context stay on that
    // side.
    void set_event_handler_with_token(std::uint64_t handler);

private:
    SimClient& client_;
};

// The file panels, answered as the driver said beforehand (cancelled when it
// said nothing), so that no panel ever waits for a person.
class SimAppFilePanels final : public app_ports::FilePanelsPort {
public:
    explicit SimAppFilePanels(SimClient& client) : client_(client) {}
    std::optional<std::vector<std::string>> runModal(const app_ports::FilePanelRequest& request) override;

private:
    SimClient& client_;
};

// The update framework, standing in with its own windows: a check shows what
// the feed answered (sim/app/sim_app_updater.cpp).
class SimAppUpdater final : public app_ports::UpdaterPort {
public:
    explicit SimAppUpdater(SimClient& client) : client_(client) {}
    app_ports::UpdaterControllerRef createStandardUpdaterController(const app_ports::UpdaterHost& host) override;
    void observeCanCheckForUpdates(app_ports::UpdaterControllerRef controller,
                                   app_ports::CanCheckForUpdatesObserver observer, void* context) override;
    void checkForUpdates(app_ports::UpdaterControllerRef controller) override;

    // The controller comes from createStandardUpdaterController, and the observer is already a
    // token here.
    void observe_with_token(app_ports::UpdaterControllerRef controller, std::uint64_t observer);

private:
    SimClient& client_;
};

// Other programs' preference domains, read like CFPreferences.
class SimAppPreferences final : public korvix_app::preferences::PreferenceDomains {
public:
    explicit SimAppPreferences(SimClient& client) : client_(client) {}
    bool synchronize(std::string_view domain) override;
    std::optional<korvix_app::preferences::PreferenceValue> copyValue(std::string_view key,
                                                                      std::string_view domain) const override;
    // CFPreferences removes a key when it is given a null value; the optional leaves room for that
    // case beside real values.
    bool setValue(std::string_view key, std::optional<korvix_app::preferences::PreferenceValue> value,
                  std::string_view domain) override;

private:
    SimClient& client_;
};

// The application's own defaults, kept in its preference domain.
class SimAppDefaults final : public korvix_app::defaults::UserDefaults {
public:
    explicit SimAppDefaults(SimClient& client) : client_(client) {}
    std::optional<std::string> string(std::string_view key) const override;
    void setString(std::string_view key, std::string value) override;
    void remove(std::string_view key) override;

private:
    // The const methods can still work with the client, because constness does not pass through a
    // reference member.
    SimClient& client_;
};

// The process listing (proc_listallpids, proc_name) and the macOS version.
class SimAppSetupSystem final : public korvix_app::setup_check::MacSetupSystem {
public:
    explicit SimAppSetupSystem(SimClient& client) : client_(client) {}
    int listAllPids(std::int32_t* buffer, int capacity) const override;
    int processName(std::int32_t pid, char* buffer, std::uint32_t size) const override;
    std::int64_t operatingSystemMajorVersion() const override;

    // The values behind the two buffer calls.
    std::vector<std::int32_t> list_all_pids() const;
    // The optional keeps a process without a name to report apart from one whose name is empty
    // text.
    std::optional<std::string> process_name_text(std::int32_t pid) const;

private:
    SimClient& client_;
};

// Fills the two buffer calls from the values (on whichever side of the wire).
int fill_pid_buffer(const std::vector<std::int32_t>& pids, std::int32_t* buffer, int capacity);
// Takes the result of process_name_text as it is, and needs no client, so a caller that received
// the value from elsewhere can use it too.
int fill_name_buffer(const std::optional<std::string>& name, char* buffer, std::uint32_t size);

}  // namespace korvix::sim
