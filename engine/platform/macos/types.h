#pragma once
// Plain values shared by every port: identifiers, geometry and the status codes
// the native calls answer with. Numbers match the system's own so that logged
// codes read the same as on a Mac.

#include <chrono>
#include <cstdint>
#include <string>

namespace korvix_engine::platform::macos {

using Pid = std::int32_t;
using WindowId = std::uint32_t;
using SpaceId = std::uint64_t;
using DisplayId = std::uint32_t;
using ConnectionId = std::int32_t;

// Accessibility status (AXError).
using AxError = std::int32_t;
namespace ax_error {
inline constexpr AxError success = 0;
inline constexpr AxError failure = -25200;
inline constexpr AxError illegal_argument = -25201;
inline constexpr AxError invalid_element = -25202;
inline constexpr AxError invalid_observer = -25203;
inline constexpr AxError cannot_complete = -25204;
inline constexpr AxError attribute_unsupported = -25205;
inline constexpr AxError action_unsupported = -25206;
inline constexpr AxError notification_unsupported = -25207;
inline constexpr AxError not_implemented = -25208;
inline constexpr AxError notification_already_registered = -25209;
inline constexpr AxError notification_not_registered = -25210;
inline constexpr AxError api_disabled = -25211;
inline constexpr AxError no_value = -25212;
}  // namespace ax_error

// Core Graphics and window-server status (CGError; SkyLight answers the same way).
using CgError = std::int32_t;
namespace cg_error {
inline constexpr CgError success = 0;
inline constexpr CgError failure = 1000;
inline constexpr CgError illegal_argument = 1001;
inline constexpr CgError invalid_connection = 1002;
inline constexpr CgError none_available = 1011;
}  // namespace cg_error

// Carbon status (OSStatus).
using OsStatus = std::int32_t;
namespace os_status {
inline constexpr OsStatus no_error = 0;
inline constexpr OsStatus param_error = -50;
inline constexpr OsStatus process_not_found = -600;
inline constexpr OsStatus event_parameter_not_found = -9870;
inline constexpr OsStatus event_not_handled = -9874;
}  // namespace os_status

// Carbon process serial number; {0, 0} is "no process".
struct Psn {
    std::uint32_t high = 0;
    std::uint32_t low = 0;
    friend bool operator==(const Psn&, const Psn&) = default;
};

// Geometry in points, as doubles, like CGPoint / CGSize / CGRect.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};
struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};
struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
    double min_x() const { return origin.x; }
    double min_y() const { return origin.y; }
    double max_x() const { return origin.x + size.width; }
    double max_y() const { return origin.y + size.height; }
};

// sRGB colour with components from 0 to 1.
struct Rgba {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Opaque handles the ports give out. 0 is "none".
template <class Tag>
struct Handle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(const Handle&, const Handle&) = default;
};
using ObserverRef = Handle<struct ObserverTag>;            // AXObserverRef
using RunLoopSourceRef = Handle<struct RunLoopSourceTag>;  // CFRunLoopSourceRef
using TapRef = Handle<struct TapTag>;                      // event tap mach port
using EventHandlerRef = Handle<struct EventHandlerTag>;    // Carbon EventHandlerRef
using StatusItemRef = Handle<struct StatusItemTag>;        // NSStatusItem
using MenuRef = Handle<struct MenuTag>;                    // NSMenu
using MenuItemRef = Handle<struct MenuItemTag>;            // NSMenuItem
using OverlayWindowRef = Handle<struct OverlayWindowTag>;  // the engine's own NSWindow

// Monotonic time as the clock port reports it.
using Duration = std::chrono::nanoseconds;
using Instant = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// NSRunningApplication activation policies.
namespace activation_policy {
inline constexpr int regular = 0;
inline constexpr int accessory = 1;
inline constexpr int prohibited = 2;
}  // namespace activation_policy

}  // namespace korvix_engine::platform::macos
