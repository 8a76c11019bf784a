#pragma once
// Displays and screens: ids, bounds, UUIDs, reconfiguration callbacks, cursor
// warp, and the AppKit screen list (frame, visible frame, safe area, scale).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/macos/types.h"

namespace korvix_engine::platform::macos {

// CGDisplayRegisterReconfigurationCallback flags.
namespace display_change {
inline constexpr std::uint32_t begin_configuration = 0x1;
inline constexpr std::uint32_t moved = 0x2;
inline constexpr std::uint32_t set_main = 0x4;
inline constexpr std::uint32_t set_mode = 0x8;
inline constexpr std::uint32_t added = 0x10;
inline constexpr std::uint32_t removed = 0x20;
inline constexpr std::uint32_t enabled = 0x100;
inline constexpr std::uint32_t disabled = 0x200;
inline constexpr std::uint32_t desktop_shape_changed = 0x1000;
}  // namespace display_change

using DisplayReconfigurationProc = void (*)(DisplayId display, std::uint32_t flags, void* context);

// A CFUUID: 16 bytes.
using Uuid = std::array<std::uint8_t, 16>;

struct ActiveDisplaysResult {
    CgError status = cg_error::success;
    std::vector<DisplayId> displays;
};

// One NSScreen. Frames are AppKit coordinates: origin bottom left of the main screen,
// y growing upwards.
struct ScreenInfo {
    DisplayId number = 0;  // deviceDescription["NSScreenNumber"]
    Rect frame;
    Rect visible_frame;
    double safe_area_top = 0;
    double backing_scale = 1;
};

class DisplayPort {
public:
    virtual ~DisplayPort() = default;

    virtual ActiveDisplaysResult active_display_list() = 0;
    // CGDisplayBounds in global points, top-left origin; none for an unknown display.
    virtual std::optional<Rect> display_bounds(DisplayId display) = 0;

    virtual std::optional<Uuid> create_uuid_from_display_id(DisplayId display) = 0;
    virtual std::optional<std::string> uuid_to_string(const Uuid& uuid) = 0;
    virtual std::optional<Uuid> uuid_from_string(std::string_view text) = 0;
    // 0 when no display has that UUID.
    virtual DisplayId display_id_from_uuid(const Uuid& uuid) = 0;

    virtual CgError register_reconfiguration_callback(DisplayReconfigurationProc proc,
                                                      void* context) = 0;
    virtual CgError remove_reconfiguration_callback(DisplayReconfigurationProc proc,
                                                    void* context) = 0;

    virtual CgError set_local_events_suppression_interval(double seconds) = 0;
    // Moves the pointer without producing a mouse-moved event.
    virtual CgError warp_mouse_cursor_position(Point point) = 0;
    virtual CgError associate_mouse_and_cursor_position(bool connected) = 0;

    // NSScreen screens; the first is the main screen.
    virtual std::vector<ScreenInfo> screens() = 0;
};

}  // namespace korvix_engine::platform::macos
