/*
 * Supplies the before and after frames for each setting's picture, and the opacity for tiles that
 * are partly off screen. Tile and pointer positions are written as fractions, with 0 to 1 spanning
 * the picture, so a tile below 0 or beyond 1 is cut by its edge. Within a pair, the tiles keep
 * their order and number, so tile n in the first frame is the same window as tile n in the second,
 * except in the floating pair.
 */
#include "app/core/diagrams/info_diagram_frames.h"

#include <algorithm>

namespace korvix_app::diagrams {

namespace {

struct Flags {
    bool focused = false;
    bool dimmed = false;
    bool floating = false;
};

// The flags are passed on by position, so their order has to match the fields of DiagramTile.
DiagramTile tile(double x, double y, double width, double height, Flags flags = {}) {
    return {{x, y, width, height}, flags.focused, flags.dimmed, flags.floating};
}

constexpr Flags focused{true, false, false};
constexpr Flags dimmed{false, true, false};

// Most pictures need no pointer; the two about mouse and focus pass one.
DiagramFrame frame(std::vector<DiagramTile> tiles, std::optional<geometry::Point> pointer = std::nullopt) {
    return {std::move(tiles), pointer};
}

}  // namespace

// The first frame shows the setting off or before its effect, the second shows it at work. The
// switch has no default, so a compiler can warn when a new enumerator lacks a case.
std::pair<DiagramFrame, DiagramFrame> InfoDiagramFrames::frames(InfoDiagram diagram) {
    switch (diagram) {
        case InfoDiagram::floating:
            return {frame({tile(0.03, 0.06, 0.45, 0.88), tile(0.52, 0.06, 0.50, 0.88, focused),
                           tile(1.06, 0.06, 0.45, 0.88)}),
                    frame({tile(0.03, 0.06, 0.45, 0.88), tile(0.52, 0.06, 0.50, 0.88, focused),
                           tile(0.50, 0.20, 0.42, 0.55, {true, false, true})})};
        // Every tile moves left by 0.72, as a strip scrolls. The focused one goes from 0.94 to
        // 0.22, which puts its middle at 0.22 + 0.55 / 2 = 0.495.
        case InfoDiagram::centre:
            return {frame({tile(0.40, 0.06, 0.50, 0.88), tile(0.94, 0.06, 0.55, 0.88, focused),
                           tile(1.53, 0.06, 0.50, 0.88)}),
                    frame({tile(-0.32, 0.06, 0.50, 0.88), tile(0.22, 0.06, 0.55, 0.88, focused),
                           tile(0.81, 0.06, 0.50, 0.88)})};
        // The space between tiles grows from 0.01 (0.47 to 0.48) to 0.08 (0.46 to 0.54); the tiles
        // get slightly narrower to make room.
        case InfoDiagram::gap:
            return {frame({tile(0.02, 0.06, 0.45, 0.88), tile(0.48, 0.06, 0.50, 0.88, focused),
                           tile(0.99, 0.06, 0.45, 0.88)}),
                    frame({tile(0.04, 0.06, 0.42, 0.88), tile(0.54, 0.06, 0.46, 0.88, focused),
                           tile(1.08, 0.06, 0.42, 0.88)})};
        // The space between the tiles stays 0.03, so only the outer margins appear to change.
        case InfoDiagram::edgePadding:
            return {frame({tile(0, 0, 0.48, 1.0, focused), tile(0.51, 0, 0.50, 1.0)}),
                    frame({tile(0.06, 0.12, 0.43, 0.76, focused), tile(0.52, 0.12, 0.43, 0.76)})};
        // Positions are the same in both frames, leaving the dimmed flag as the only difference.
        case InfoDiagram::dimInactive:
            return {frame({tile(0, 0.06, 0.30, 0.88), tile(0.34, 0.06, 0.38, 0.88, focused),
                           tile(0.76, 0.06, 0.30, 0.88)}),
                    frame({tile(0, 0.06, 0.30, 0.88, dimmed), tile(0.34, 0.06, 0.38, 0.88, focused),
                           tile(0.76, 0.06, 0.30, 0.88, dimmed)})};
        case InfoDiagram::focusBorder:
            return {frame({tile(0, 0.06, 0.30, 0.88), tile(0.34, 0.06, 0.38, 0.88), tile(0.76, 0.06, 0.30, 0.88)}),
                    frame({tile(0, 0.06, 0.30, 0.88), tile(0.34, 0.06, 0.38, 0.88, focused),
                           tile(0.76, 0.06, 0.30, 0.88)})};
        // At full width the new window leaves 0.04 of its neighbour in view; at 0.66 the neighbour
        // shows up to 0.34.
        case InfoDiagram::newWindowWidth:
            return {frame({tile(-0.36, 0.06, 0.40, 0.88), tile(0.08, 0.06, 1.0, 0.88, focused)}),
                    frame({tile(-0.06, 0.06, 0.40, 0.88), tile(0.38, 0.06, 0.66, 0.88, focused)})};
        // The strip moves right by 0.25, so two tiles fill the view in place of one whole tile
        // between two cut ones. Focus passes to the left tile.
        case InfoDiagram::snap:
            return {frame({tile(-0.27, 0.06, 0.50, 0.88), tile(0.27, 0.06, 0.50, 0.88, focused),
                           tile(0.81, 0.06, 0.50, 0.88)}),
                    frame({tile(-0.02, 0.06, 0.50, 0.88, focused), tile(0.52, 0.06, 0.50, 0.88),
                           tile(1.06, 0.06, 0.50, 0.88)})};
        // The pointer rests at 0.70 in both frames, inside the second tile (0.51 to 1.01), and the
        // focus comes to it.
        case InfoDiagram::focusFollowsMouse:
            return {frame({tile(0.02, 0.06, 0.45, 0.88, focused), tile(0.51, 0.06, 0.50, 0.88)},
                          geometry::Point{0.70, 0.50}),
                    frame({tile(0.02, 0.06, 0.45, 0.88), tile(0.51, 0.06, 0.50, 0.88, focused)},
                          geometry::Point{0.70, 0.50})};
        // Here the focus moves first and the pointer follows, from 0.20 in the first tile to 0.74
        // in the second.
        case InfoDiagram::mouseFollowsFocus:
            return {frame({tile(0.02, 0.06, 0.45, 0.88, focused), tile(0.51, 0.06, 0.50, 0.88)},
                          geometry::Point{0.20, 0.50}),
                    frame({tile(0.02, 0.06, 0.45, 0.88), tile(0.51, 0.06, 0.50, 0.88, focused)},
                          geometry::Point{0.74, 0.50})};
        case InfoDiagram::background:
            return {frame({tile(0, 0.06, 0.30, 0.88), tile(0.34, 0.06, 0.34, 0.88),
                           tile(0.72, 0.06, 0.30, 0.88, focused)}),
                    frame({tile(0, 0.06, 0.30, 0.88), tile(0.34, 0.06, 0.34, 0.88, focused),
                           tile(0.72, 0.06, 0.30, 0.88)})};
    }
    // Reached only for a value outside the enumerators; it gives two frames without tiles.
    return {};
}

// Only the horizontal overlap counts, and both rectangles must use the same scale. A tile 100 wide
// with 40 in view gets 0.5; with 50 or more in view it gets 1.
double InfoDiagramFrames::tileOpacity(const geometry::Rect& tile, const geometry::Rect& screen) {
    const double left = std::max(tile.minX(), screen.minX());
    const double right = std::min(tile.maxX(), screen.maxX());
    // For a tile wholly off screen, right lies left of left; the clamp turns that negative length
    // into 0.
    const double visible = std::max(0.0, right - left);
    const double width = tile.standardized().width;
    // Narrower tiles are judged by visible length instead of share, which avoids dividing by a
    // width of zero.
    if (width >= 1) return visible / width < 0.5 ? 0.5 : 1;
    return visible < 0.5 ? 0.5 : 1;
}

}  // namespace korvix_app::diagrams
