#pragma once
// The geometry of the brand backdrop: a row of window panes standing on a
// horizon, the pane at the focus lifted and highlighted, the row sliding half
// a pitch into place as the entrance glide settles and leaning a little with
// the pointer; and the proportions of the application's mark. Everything is a
// fraction of the drawing's size.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/geometry/geometry.h"

namespace korvix_app::brand {

// The pointer over the scene, each coordinate from -1 (left or top edge)
// through 0 (centre) to 1 (right or bottom edge).
struct PointerOffset {
    double x = 0;
    double y = 0;
    friend bool operator==(const PointerOffset&, const PointerOffset&) = default;
};

// The offset for a pointer at (x, y) over a drawing of that size; none while
// the size is not known yet (zero either way).
std::optional<PointerOffset> pointerOffset(geometry::Point pointer, geometry::Size size);

struct BrandSceneInput {
    std::int64_t panes = 7;
    double focus = 1;                   // the pane on the centre line; fractions fall between panes
    bool compact = false;               // a shorter backdrop where panes take more of the height
    std::optional<double> clearShare;   // panes left of this share of the width are not drawn
    std::optional<double> centreShare;  // the centre line as a share of the width
    PointerOffset pointer;
    double settle = 1;                  // the entrance glide, 0 to 1
    geometry::Size size;
};

struct BrandPane {
    std::int64_t index = 0;
    geometry::Rect rect;      // before the lean; its foot stands on the horizon
    double lean = 0;          // horizontal shear about the horizon: x += lean * (y - horizon)
    double opacity = 1;
    double radius = 0;        // corners
    bool highlighted = false;
    std::array<geometry::Point, 3> dots{};  // centres of the window buttons, following the lean
};

struct BrandSceneLayout {
    double horizon = 0;
    double centreLine = 0;
    std::vector<BrandPane> panes;  // back to front
};

// The pane whose index is the focus rounded half away from zero.
std::int64_t highlightedPane(double focus);
BrandSceneLayout layoutBrandScene(const BrandSceneInput& input);

// The mark drawn at `size` points: small marks leave out the shadow and the
// gradient of the lifted column and round its corners less.
struct LiftMarkGeometry {
    bool detailed = false;
    double columnRadius = 24;  // in the mark's 1024-unit design space
    double point = 1;          // one screen point in design units: the border's width
    static LiftMarkGeometry forSize(double size);
};

}  // namespace korvix_app::brand
