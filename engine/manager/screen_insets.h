#pragma once
// What a display's screens say about the room it leaves windows: the notch
// (the top safe-area inset) and the Dock, inferred from where the visible
// frame leaves room.

#include <cstdint>
#include <optional>
#include <span>

#include "engine/manager/display.h"
#include "engine/platform/macos/display_port.h"

namespace korvix_engine::manager::display {

// Nothing for a display without a screen of its number.
struct ScreenInsets {
    std::optional<std::uint32_t> notch_height;
    std::optional<DockPosition> dock;
};
ScreenInsets read_screen_insets(const Display& display, std::span<const macos::ScreenInfo> screens);

// The Dock a visible frame implies for a display (with its notch as read).
DockPosition dock_from_visible_frame(const Display& display, const macos::Rect& visible);

// A new Dock reading is news unless it has the same edge and, shown, the same size.
bool same_dock(const DockPosition& a, const DockPosition& b);

}  // namespace korvix_engine::manager::display
