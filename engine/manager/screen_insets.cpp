/*
 * Infers a display's notch height and Dock from the screens that carry its number. The notch is
 * read first because it can raise the top inset, and the Dock test subtracts that inset before it
 * looks for room at the bottom.
 */
#include "engine/manager/screen_insets.h"

#include <algorithm>

#include "base/spdlog.h"

namespace korvix_engine::manager::display {

namespace {

// Rounded half away from zero and held to what a display inset can be.
std::uint32_t screen_inset_of(double value) {
    // 37.5 gives 38. A negative value becomes 0 before the cast, which would otherwise wrap it to
    // a huge number.
    return static_cast<std::uint32_t>(std::max(0, core::round_half_away_clamp_i32(value)));
}

}  // namespace

DockPosition dock_from_visible_frame(const Display& display, const macos::Rect& visible) {
    using core::round_half_away_clamp_i32;
    // Held in 64 bits so the sums and differences below cannot overflow.
    const std::int64_t half_width = round_half_away_clamp_i32(visible.size.width) / 2;
    const std::int64_t half_height = round_half_away_clamp_i32(visible.size.height) / 2;
    const std::int64_t centre_x = round_half_away_clamp_i32(visible.origin.x + visible.size.width / 2);
    const Frame& frame = display.bounds;
    if (frame.min.x < centre_x - half_width)
        return {DockPosition::Edge::Left, core::saturate_i32(centre_x - half_width - frame.min.x)};
    if (2 * half_width < std::int64_t{frame.max.x} - frame.min.x)
        return {DockPosition::Edge::Right, core::saturate_i32(frame.max.x - (centre_x + half_width))};
    // Without the top inset taken off, a menu bar would pass for a Dock: 1080 - 24 leaves 1056,
    // and a visible height of 986 gives a Dock of 70.
    const std::int64_t available = std::int64_t{frame.max.y} - frame.min.y - top_inset(display);
    if (2 * half_height < available)
        return {DockPosition::Edge::Bottom, core::saturate_i32(available - 2 * half_height)};
    return {DockPosition::Edge::Hidden, 0};
}

ScreenInsets read_screen_insets(const Display& display, std::span<const macos::ScreenInfo> screens) {
    ScreenInsets insets;
    // A copy, so the Dock is judged with the notch just read and not the one the display held
    // before.
    Display measured = display;
    for (const macos::ScreenInfo& screen : screens) {
        if (screen.number != display.id) continue;
        insets.notch_height = screen_inset_of(screen.safe_area_top);
        measured.notch_height = *insets.notch_height;
        spdlog::debug("notch on display {}: {}", display.id, screen.safe_area_top);
    }
    for (const macos::ScreenInfo& screen : screens)
        if (screen.number == display.id) insets.dock = dock_from_visible_frame(measured, screen.visible_frame);
    return insets;
}

bool same_dock(const DockPosition& a, const DockPosition& b) {
    return a.edge == b.edge && (a.edge == DockPosition::Edge::Hidden || a.size == b.size);
}

}  // namespace korvix_engine::manager::display
