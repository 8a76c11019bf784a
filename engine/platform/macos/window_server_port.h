#pragma once
// The window server (SkyLight and the window-list part of Core Graphics):
// connections, Spaces, connection notifications, window queries and tags,
// front process, event records, brightness and the cursor.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

// Connection notification types the engine registers for.
namespace notify_type {
inline constexpr std::uint32_t window_destroyed = 1326;  // u64 space + u32 window
inline constexpr std::uint32_t space_created = 1327;     // u64 space
inline constexpr std::uint32_t space_destroyed = 1328;   // u64 space
inline constexpr std::uint32_t space_changed = 1329;     // u64 space
}  // namespace notify_type

// Space types answered by space_type.
namespace space_type {
inline constexpr int user = 0;
inline constexpr int full_screen = 4;
}  // namespace space_type

// SLSRegisterConnectionNotifyProc callback: type, raw payload bytes, context.
using ConnectionNotifyProc = void (*)(std::uint32_t type, const void* data, std::size_t length,
                                      void* context);

// One entry of a managed display's "Spaces" array. "id64" may be missing or not a number.
struct ManagedSpace {
    std::variant<std::monostate, std::int64_t, std::string> id64;
};
// One dictionary of SLSCopyManagedDisplaySpaces. Either key may be missing.
struct ManagedDisplay {
    std::optional<std::string> display_identifier;  // "Main" or the display's UUID string
    std::optional<std::vector<ManagedSpace>> spaces;
};

// One step of the window-query iterator.
struct WindowQueryRecord {
    WindowId window_id = 0;
    WindowId parent_id = 0;
    std::uint64_t tags = 0;
    std::uint64_t attributes = 0;
};

struct FindWindowResult {
    CgError status = cg_error::success;
    Point local_point;
    WindowId window_id = 0;
    ConnectionId owner = 0;
};

struct OrderedInResult {
    CgError status = cg_error::success;
    bool ordered_in = false;
};

struct CursorResult {
    CgError status = cg_error::success;
    Point location;
};

struct FrontProcessResult {
    CgError status = cg_error::success;
    Psn psn;
};

struct ConnectionForPsnResult {
    CgError status = cg_error::success;
    ConnectionId connection = 0;
};

struct MenubarHeightResult {
    CgError status = cg_error::success;
    std::optional<std::uint32_t> height;  // none when the call wrote nothing
};

// One dictionary of CGWindowListCopyWindowInfo; kCGWindowNumber may be missing.
struct WindowInfo {
    std::optional<std::int64_t> window_number;
    std::optional<Pid> owner_pid;
    std::optional<Rect> bounds;
    std::int64_t layer = 0;
};

// CGWindowListCopyWindowInfo options.
namespace window_list_option {
inline constexpr std::uint32_t on_screen_only = 1;
inline constexpr std::uint32_t exclude_desktop_elements = 16;
}  // namespace window_list_option

// The keys of each dictionary that copy_window_list_info reads into its
// WindowInfo; a key not asked for stays empty (layer 0). A list of every window
// on the desktop is read once a second for its numbers alone.
namespace window_info_key {
inline constexpr std::uint32_t number = 1;
inline constexpr std::uint32_t owner_pid = 2;
inline constexpr std::uint32_t bounds = 4;
inline constexpr std::uint32_t layer = 8;
inline constexpr std::uint32_t all = number | owner_pid | bounds | layer;
}  // namespace window_info_key

// Length of an event record for SLPSPostEventRecordTo.
inline constexpr std::size_t event_record_size = 248;

class WindowServerPort {
public:
    virtual ~WindowServerPort() = default;

    virtual ConnectionId main_connection_id() = 0;
    virtual ConnectionForPsnResult connection_for_psn(ConnectionId cid, Psn psn) = 0;
    // 1 when displays have separate Spaces.
    virtual int space_management_mode(ConnectionId cid) = 0;
    // No unregister exists, as on the real system.
    virtual CgError register_connection_notify_proc(ConnectionId cid, ConnectionNotifyProc proc,
                                                    std::uint32_t type, void* context) = 0;

    virtual int space_type(ConnectionId cid, SpaceId space) = 0;
    virtual std::optional<std::vector<ManagedDisplay>> copy_managed_display_spaces(
        ConnectionId cid) = 0;
    virtual SpaceId managed_display_current_space(ConnectionId cid,
                                                  std::string_view display_uuid) = 0;
    virtual std::optional<std::string> copy_active_menu_bar_display_identifier(
        ConnectionId cid) = 0;
    virtual MenubarHeightResult display_menubar_height(DisplayId display) = 0;

    // SLSCopyWindowsWithOptionsAndTags; owner 0 means any owner.
    virtual std::optional<std::vector<WindowId>> copy_windows_with_options_and_tags(
        ConnectionId cid, ConnectionId owner, std::span<const SpaceId> spaces,
        std::uint32_t options, std::uint64_t set_tags, std::uint64_t clear_tags) = 0;
    // SLSWindowQueryWindows + SLSWindowQueryResultCopyWindows + the iterator, as one list
    // in iteration order; none when the query could not be made.
    virtual std::optional<std::vector<WindowQueryRecord>> query_windows(
        ConnectionId cid, std::span<const WindowId> windows) = 0;
    // Whether "SLSWindowIteratorGetCornerRadii" is found at run time.
    virtual bool has_corner_radii() = 0;
    virtual std::optional<std::vector<std::int64_t>> copy_corner_radii(ConnectionId cid,
                                                                       WindowId window) = 0;
    virtual std::optional<std::vector<std::int64_t>> copy_associated_windows(ConnectionId cid,
                                                                             WindowId window) = 0;

    // direction 1 looks from the top; -1 below `start`.
    virtual FindWindowResult find_window_and_owner(ConnectionId cid, WindowId start, int direction,
                                                   int flags, Point point) = 0;
    virtual OrderedInResult window_is_ordered_in(ConnectionId cid, WindowId window) = 0;
    virtual CursorResult current_cursor_location(ConnectionId cid) = 0;
    virtual CgError set_window_list_brightness(ConnectionId cid, std::span<const WindowId> windows,
                                               std::span<const float> levels) = 0;

    virtual FrontProcessResult front_process() = 0;
    virtual CgError set_front_process_with_options(Psn psn, WindowId window,
                                                   std::uint32_t options) = 0;
    virtual CgError post_event_record_to(Psn psn, std::span<const std::uint8_t> record) = 0;

    // CGWindowListCopyWindowInfo; `keys` (window_info_key) says which keys are read.
    virtual std::optional<std::vector<WindowInfo>> copy_window_list_info(std::uint32_t options,
                                                                         WindowId relative_to,
                                                                         std::uint32_t keys) = 0;
};

}  // namespace korvix_engine::platform::macos
