/*
 * Turns model positions into stage rectangles and finds the stretch of a tile that can hold its
 * content. The member contentSegment takes the tile from rect, reduces tile and screen to ranges
 * along the strip's axis and leaves the choice to the static overload.
 */
#include "app/core/strip/stage_layout.h"

#include <algorithm>
#include <vector>

namespace korvix_app::strip {

geometry::Rect StageLayout::rect(const StripModel::Column& column) const {
    if (column.spatialFrame) {
        // The frame holds fractions of the screen, so view and scale play no part: x 0.5 on a
        // screen 400 wide starting at 100 lands at 300.
        const geometry::Rect f = column.spatialFrame->standardized();
        return {screen.minX() + f.minX() * screen.width, screen.minY() + f.minY() * screen.height,
                f.width * screen.width, f.height * screen.height};
    }
    const double offset = (column.start - view.start) * scale;
    if (!spacing) {
        // At least 6 along the axis, so the inset of 2 at both ends still leaves 2.
        const double slot = std::max(column.weight * scale, 6.0);
        if (vertical) return geometry::Rect{screen.minX(), screen.minY() + offset, screen.width, slot}.insetBy(5, 2);
        return geometry::Rect{screen.minX() + offset, screen.minY(), slot, screen.height}.insetBy(2, 5);
    }
    const double p = spacing->padding * scale;
    if (vertical) return {screen.minX() + p, screen.minY() + offset, screen.width - 2 * p, column.weight * scale};
    return {screen.minX() + offset, screen.minY() + p, column.weight * scale, screen.height - 2 * p};
}

std::optional<Segment> StageLayout::contentSegment(const StripModel::Column& column) const {
    const geometry::Rect tile = rect(column);
    if (tile.isNull()) return std::nullopt;
    const Segment tileRange = vertical ? Segment{tile.minY(), tile.maxY()} : Segment{tile.minX(), tile.maxX()};
    const Segment screenRange = vertical ? Segment{screen.minY(), screen.maxY()} : Segment{screen.minX(), screen.maxX()};
    return contentSegment(tileRange, screenRange, 4);
}

std::optional<Segment> StageLayout::contentSegment(Segment tile, Segment screen, double margin) {
    const double a = tile.lower, b = tile.upper, c = screen.lower, e = screen.upper, m = margin;
    if (b <= c || a >= e) return std::nullopt;
    if (a >= c && b <= e) return std::nullopt;

    // With tile 50 to 400, screen 100 to 300 and margin 4 the pieces are 50 to 96, 104 to 296 and
    // 304 to 400. The middle one is longest, and measured from the tile's start it becomes 54 to
    // 246.
    std::vector<Segment> pieces;
    if (a < c - m) pieces.push_back({a, c - m});
    if (a < c) {
        if (b > e) {
            if (c + m < e - m) pieces.push_back({c + m, e - m});
        } else if (c + m < b) {
            pieces.push_back({c + m, b});
        }
    } else if (a < e - m) {
        pieces.push_back({a, e - m});
    }
    if (b > e + m) pieces.push_back({e + m, b});
    if (pieces.empty()) return std::nullopt;

    const Segment* longest = &pieces.front();
    // Strictly longer, so on a tie the earlier piece stays.
    for (const Segment& piece : pieces)
        if (piece.upper - piece.lower > longest->upper - longest->lower) longest = &piece;
    return Segment{longest->lower - a, longest->upper - a};
}

}  // namespace korvix_app::strip
