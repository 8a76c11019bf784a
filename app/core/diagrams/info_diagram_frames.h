#pragma once
// The fixed before-and-after pictures behind the information buttons: each a
// few windows on a screen (in units of the screen: x 0 at the left edge and 1
// at the right, y 0 at the top and 1 at the bottom; beyond means partly off
// screen) and, for the pointer settings, where the pointer rests.

#include <optional>
#include <utility>
#include <vector>

#include "app/core/diagrams/info_diagram.h"
#include "app/core/geometry/geometry.h"

namespace korvix_app::diagrams {

struct DiagramTile {
    geometry::Rect rect;
    bool focused = false;
    bool dimmed = false;
    bool floating = false;
    friend bool operator==(const DiagramTile&, const DiagramTile&) = default;
};

struct DiagramFrame {
    std::vector<DiagramTile> tiles;  // drawn in order: later ones lie over earlier ones
    std::optional<geometry::Point> pointer;
    friend bool operator==(const DiagramFrame&, const DiagramFrame&) = default;
};

struct InfoDiagramFrames {
    // Before, then after.
    static std::pair<DiagramFrame, DiagramFrame> frames(InfoDiagram diagram);
    // The opacity a tile is drawn at, given its rectangle and the screen's on
    // the drawing surface: half when less than half of its width lies on the
    // screen (for a tile under a point wide: when less than half a point does).
    static double tileOpacity(const geometry::Rect& tile, const geometry::Rect& screen);
};

}  // namespace korvix_app::diagrams
