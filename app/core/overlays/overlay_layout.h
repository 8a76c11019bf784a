#pragma once
// Where every overlay panel goes on a screen: the tab strip band, the minimap,
// the cheat sheet, the change notice and the tutorial's coach panel. Screen
// coordinates throughout (origin at the bottom-left of the primary display, y
// up), measured in points. Every frame ends clamped into the visible frame it
// was given, and is never smaller than one point.

#include <cstdint>
#include <optional>
#include <span>

#include "app/core/geometry/geometry.h"

namespace korvix_app::overlays {

struct OverlayLayout {
    static constexpr double screenMargin = 8;       // panels stay this far inside the visible frame
    static constexpr double coachBottom = 24;       // coach panel above the visible bottom
    static constexpr double minimapBottom = 16;     // horizontal minimap above the visible bottom
    static constexpr double minimapAboveCoach = 8;  // horizontal minimap above the coach panel
    static constexpr double minimapSide = 16;       // vertical minimap from the visible left edge
    static constexpr double clearance = 12;         // kept between a panel and what it avoids

    // Into the visible frame less the margin: the size limited to the room,
    // the frame moved inside, the origin rounded and the size rounded up. On a
    // frame too small for the margin the margin is dropped on that axis.
    static geometry::Rect clamp(const geometry::Rect& rect, const geometry::Rect& area);

    // Centred, 24 points above the bottom of the visible frame.
    static geometry::Rect coach(geometry::Size size, const geometry::Rect& visible);
    // Vertical: 16 points from the left edge, centred vertically. Horizontal:
    // centred, above the coach panel when one is shown, else near the bottom.
    static geometry::Rect minimap(geometry::Size size, bool vertical, const geometry::Rect& visible,
                                  std::optional<geometry::Rect> coach);
    // Centred, moved above the coach panel when it would overlap it.
    static geometry::Rect cheatSheet(geometry::Size size, const geometry::Rect& visible,
                                     std::optional<geometry::Rect> coach);
    // Centred 96 points above the bottom, moved above each rectangle to avoid
    // in turn (later ones tested against the moved frame).
    static geometry::Rect changeHUD(geometry::Size size, const geometry::Rect& visible,
                                    std::span<const geometry::Rect> avoiding);

    // The content height rounded up, kept within 76...180.
    static double coachHeight(double contentHeight);
    // The visible width less 80, at most 760 (and at least one point).
    static double cheatSheetWidth(double visibleWidth);
    // Grows with the tiles from 120 points up to 60 % of the screen's length
    // along the strip (120 on a screen shorter than 200 points).
    static double minimapLength(std::int64_t tiles, double tile, double gap, double padding, double screenLength);
};

// The one engine dimension the application relies on: the band the engine
// leaves free above the windows of a tabbed column, which the tab strip fills.
struct EngineContract {
    static constexpr double tabHeaderHeight = 28;
};

}  // namespace korvix_app::overlays
