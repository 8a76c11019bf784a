#pragma once
// Workspace notifications and system facts: the three notification centres,
// user defaults, the OS version and low-power mode.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

enum class NotificationCenter : std::uint8_t {
    Workspace,    // NSWorkspace's notification centre
    Distributed,  // NSDistributedNotificationCenter
    Default,      // NSNotificationCenter defaultCenter
};

// Names of the notifications the system posts.
namespace notification_name {
inline constexpr std::string_view active_display_did_change =
    "NSWorkspaceActiveDisplayDidChangeNotification";
inline constexpr std::string_view active_space_did_change =
    "NSWorkspaceActiveSpaceDidChangeNotification";
inline constexpr std::string_view did_activate_application =
    "NSWorkspaceDidActivateApplicationNotification";
inline constexpr std::string_view did_deactivate_application =
    "NSWorkspaceDidDeactivateApplicationNotification";
inline constexpr std::string_view did_hide_application =
    "NSWorkspaceDidHideApplicationNotification";
inline constexpr std::string_view did_unhide_application =
    "NSWorkspaceDidUnhideApplicationNotification";
inline constexpr std::string_view did_wake = "NSWorkspaceDidWakeNotification";
inline constexpr std::string_view menu_bar_hiding_changed =
    "AppleInterfaceMenuBarHidingChangedNotification";
inline constexpr std::string_view theme_changed = "AppleInterfaceThemeChangedNotification";
inline constexpr std::string_view dock_pref_changed = "com.apple.dock.prefchanged";
inline constexpr std::string_view dock_did_restart = "NSApplicationDockDidRestartNotification";
}  // namespace notification_name

struct Notification {
    std::string name;
    std::optional<Pid> application_pid;  // NSWorkspaceApplicationKey's processIdentifier
    std::string description;             // the notification's `description`
};

// The selector the observer registered, as a function of the observer object.
using NotificationCallback = void (*)(void* observer, const Notification& notification);

struct OsVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;
};

class WorkspacePort {
public:
    virtual ~WorkspacePort() = default;

    // addObserver:selector:name:object: with no object filter.
    virtual void add_observer(NotificationCenter center, std::string_view name,
                              NotificationCallback callback, void* observer) = 0;
    // removeObserver: every registration of `observer` in that centre.
    virtual void remove_observer(NotificationCenter center, void* observer) = 0;

    // NSUserDefaults standardUserDefaults stringForKey:.
    virtual std::optional<std::string> user_default_string(std::string_view key) = 0;
    virtual OsVersion operating_system_version() = 0;
    virtual bool low_power_mode_enabled() = 0;
};

}  // namespace korvix_engine::platform::macos
