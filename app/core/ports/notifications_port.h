#pragma once
// The notifications the application follows: its own centre (the screens
// changed, the application became active, the locale changed), the
// workspace's (sleep and wake, the session, applications launched, ended and
// activated, the accessibility display options and VoiceOver) and the
// distributed one (the appearance).
// Callbacks run on the application's main thread, when its run loop takes
// what the system queued (see run_loop_port.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/core/ports/port_types.h"

namespace korvix_app::ports {

enum class NotificationCenter : std::uint8_t {
    application,  // NSNotificationCenter defaultCenter
    workspace,    // NSWorkspace's notification centre
    distributed,  // NSDistributedNotificationCenter (other programs' notices)
};

namespace notification_name {
inline constexpr std::string_view screenParametersChanged = "NSApplicationDidChangeScreenParametersNotification";
inline constexpr std::string_view applicationDidBecomeActive = "NSApplicationDidBecomeActiveNotification";
inline constexpr std::string_view currentLocaleChanged = "NSCurrentLocaleDidChangeNotification";
inline constexpr std::string_view willSleep = "NSWorkspaceWillSleepNotification";
inline constexpr std::string_view didWake = "NSWorkspaceDidWakeNotification";
inline constexpr std::string_view sessionDidResignActive = "NSWorkspaceSessionDidResignActiveNotification";
inline constexpr std::string_view sessionDidBecomeActive = "NSWorkspaceSessionDidBecomeActiveNotification";
inline constexpr std::string_view didLaunchApplication = "NSWorkspaceDidLaunchApplicationNotification";
inline constexpr std::string_view didTerminateApplication = "NSWorkspaceDidTerminateApplicationNotification";
// Another application came in front (workspace centre).
inline constexpr std::string_view didActivateApplication = "NSWorkspaceDidActivateApplicationNotification";
// Reduce motion, increased contrast or reduce transparency changed (workspace centre).
inline constexpr std::string_view displayOptionsChanged = "NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification";
// VoiceOver was switched on or off: NSWorkspace's voiceOverEnabled changed,
// heard as a notice of the workspace centre.
inline constexpr std::string_view voiceOverChanged = "NSWorkspaceVoiceOverEnabledDidChange";
// The light or dark appearance changed (distributed centre).
inline constexpr std::string_view interfaceThemeChanged = "AppleInterfaceThemeChangedNotification";
}  // namespace notification_name

struct Notification {
    std::string name;
    // NSWorkspaceApplicationKey, for the application notifications.
    std::optional<Pid> applicationPid;
    std::optional<std::string> applicationBundleIdentifier;
    friend bool operator==(const Notification&, const Notification&) = default;
};

// The selector the observer registered, as a function of the observer object.
using NotificationCallback = void (*)(void* observer, const Notification& notification);

class NotificationsPort {
public:
    virtual ~NotificationsPort() = default;
    // addObserver:selector:name:object: with no object filter.
    virtual void addObserver(NotificationCenter center, std::string_view name, NotificationCallback callback,
                             void* observer) = 0;
    // removeObserver: every registration of the observer in that centre.
    virtual void removeObserver(NotificationCenter center, void* observer) = 0;
};

}  // namespace korvix_app::ports
