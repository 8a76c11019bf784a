/*
 * Computes the frames of the overlay panels. Each placement first finds its wished position, moves
 * it clear of other panels where needed, and passes it to clamp last, so staying on the screen
 * wins over keeping clear. clamp treats the two axes separately through clampAxis.
 */
#include "app/core/overlays/overlay_layout.h"

#include <algorithm>
#include <cmath>

namespace korvix_app::overlays {

namespace {

// One axis of a clamp: the room [low, high] on it and the requested start and length.
struct ClampedAxis {
    double start;
    double length;
};

ClampedAxis clampAxis(double start, double length, double areaLow, double areaHigh) {
    const double margin = OverlayLayout::screenMargin;
    // With an area of 0 to 1000, a start of 990 and a length of 100, the limits are 8 and 992 and
    // the start becomes 892.
    if (areaHigh - areaLow > 2 * margin) {
        const double low = areaLow + margin, high = areaHigh - margin;
        const double size = std::max(1.0, std::min(length, high - low));
        const double placed = std::min(std::max(start, low), high - size);
        return {std::round(placed), std::ceil(size)};
    }
    // Too small for the margin: use the whole axis, and round so the frame stays on it.
    const double low = std::ceil(areaLow), high = std::floor(areaHigh);
    // Both ends are whole numbers by now, so the room is too, and at least 1 keeps the bounds of
    // std::clamp in order.
    const double room = std::max(1.0, high - low);
    const double size = std::clamp(std::ceil(std::min(length, room)), 1.0, room);
    const double placed = std::min(std::max(std::round(start), low), high - size);
    // When less than one point is left, high - size falls below low, and low must win.
    return {std::max(placed, low), size};
}

}  // namespace

geometry::Rect OverlayLayout::clamp(const geometry::Rect& rect, const geometry::Rect& area) {
    const geometry::Rect r = rect.standardized(), a = area.standardized();
    const ClampedAxis x = clampAxis(r.minX(), r.width, a.minX(), a.maxX());
    const ClampedAxis y = clampAxis(r.minY(), r.height, a.minY(), a.maxY());
    return {x.start, y.start, x.length, y.length};
}

geometry::Rect OverlayLayout::coach(geometry::Size size, const geometry::Rect& visible) {
    return clamp({visible.midX() - size.width / 2, visible.minY() + coachBottom, size.width, size.height}, visible);
}

geometry::Rect OverlayLayout::minimap(geometry::Size size, bool vertical, const geometry::Rect& visible,
                                      std::optional<geometry::Rect> coach) {
    if (vertical) {
        return clamp({visible.minX() + minimapSide, visible.midY() - size.height / 2, size.width, size.height},
                     visible);
    }
    const double y = coach ? coach->maxY() + minimapAboveCoach : visible.minY() + minimapBottom;
    return clamp({visible.midX() - size.width / 2, y, size.width, size.height}, visible);
}

geometry::Rect OverlayLayout::cheatSheet(geometry::Size size, const geometry::Rect& visible,
                                         std::optional<geometry::Rect> coach) {
    geometry::Rect frame{visible.midX() - size.width / 2, visible.midY() - size.height / 2, size.width, size.height};
    // The negative inset grows the coach frame by 12 points above and below but not sideways.
    if (coach && frame.intersects(coach->insetBy(0, -clearance))) frame.y = coach->maxY() + clearance;
    return clamp(frame, visible);
}

geometry::Rect OverlayLayout::changeHUD(geometry::Size size, const geometry::Rect& visible,
                                        std::span<const geometry::Rect> avoiding) {
    geometry::Rect frame{visible.midX() - size.width / 2, visible.minY() + 96, size.width, size.height};
    // Order matters: a rectangle already passed is not tested again after a later move.
    for (const geometry::Rect& r : avoiding) {
        if (frame.intersects(r.insetBy(0, -clearance))) frame.y = r.maxY() + clearance;
    }
    return clamp(frame, visible);
}

double OverlayLayout::coachHeight(double contentHeight) {
    return std::clamp(std::ceil(contentHeight), 76.0, 180.0);
}

double OverlayLayout::cheatSheetWidth(double visibleWidth) {
    // The cap is reached at a visible width of 840.
    return std::max(1.0, std::min(visibleWidth - 80, 760.0));
}

double OverlayLayout::minimapLength(std::int64_t tiles, double tile, double gap, double padding, double screenLength) {
    // Counts below 1 are treated as one tile, which keeps the gap term from going negative. Five
    // tiles of 30 with gaps of 6 and padding of 10 give 20 + 150 + 24 = 194.
    const double k = tiles > 1 ? static_cast<double>(tiles) : 1.0;
    const double content = 2 * padding + tile * k + gap * (k - 1);
    return std::min(std::max(0.6 * screenLength, 120.0), std::max(content, 120.0));
}

}  // namespace korvix_app::overlays
