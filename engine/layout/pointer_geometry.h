#pragma once
// Where the pointer is, as the pointer systems judge it: screen points to
// whole points, the displays' frames below their menu bars, the corner where
// focus does not follow the pointer, and the jump across the side edge of a
// display to the display above or below it.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// A pointer position in whole points: each coordinate rounded half away from
// zero and held to the 32-bit range.
Point whole_point(double x, double y);

// A display's frame and the room its menu bar (or camera housing) takes at the top.
struct PointerDisplay {
    Rect bounds;
    std::int32_t top_inset = 0;

    std::int32_t top() const { return add_sat(bounds.min.y, top_inset); }
    // The frame below the menu bar holds the point, edges included.
    bool holds(Point point) const;
};

// The bottom-right corner of a usable area where focus stays put however the
// pointer moves, so the pointer can rest there.
inline constexpr std::int32_t kCornerDeadZone = 30;
bool in_corner_dead_zone(Point point, const Rect& usable);

// The side-edge jump between vertically stacked displays.
inline constexpr std::int32_t kWarpEdgeBand = 2;
inline constexpr std::int32_t kWarpEntryInset = 6;
inline constexpr std::int32_t kWarpLookaheadLimit = 80;
inline constexpr std::chrono::milliseconds kWarpVelocityWindow{80};

// How far ahead the pointer lands, from its travel `dx` since the previous
// sample `elapsed` ago: its speed times 0.03 s, rounded. None when the sample is
// not more recent than 80 ms (or not older than now).
std::optional<std::int32_t> warp_lookahead(std::int32_t dx, std::chrono::nanoseconds elapsed);

// Where the pointer jumps when it touches a side edge of its display: to the
// nearest display above or below (`setting` > 0 sends the right edge up and the
// left edge down, < 0 the other way round), entering it 6 points inside the
// opposite side, plus the look-ahead, at the same height below its menu bar,
// shifted by `offset` (down when going down). None when nothing qualifies.
std::optional<Point> edge_warp_target(std::span<const PointerDisplay> displays, Point point, std::int16_t setting,
                                      std::int32_t offset, std::optional<std::int32_t> lookahead);

}  // namespace korvix_engine::layout
