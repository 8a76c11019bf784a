#pragma once
// Places a strip model on a drawing stage: the tile of each column, and for a
// tile that runs past an edge of the part of the stage standing for the
// display, the stretch of the tile where its content (icon and name) goes.

#include <optional>

#include "app/core/geometry/geometry.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::strip {

// A closed range of points along one axis.
struct Segment {
    double lower = 0;
    double upper = 0;
    friend bool operator==(const Segment&, const Segment&) = default;
};

struct StageLayout {
    // Of the model being drawn: its axis and whether it has spacing.
    bool vertical = false;
    std::optional<StripModel::Spacing> spacing;
    StripModel::Viewport view;  // the stretch of the strip mapped onto `screen`
    double scale = 1;           // stage points per model point
    geometry::Rect screen;      // the part of the stage that stands for the display

    StageLayout(const StripModel& model, StripModel::Viewport view, double scale, geometry::Rect screen)
        : vertical(model.vertical), spacing(model.spacing), view(view), scale(scale), screen(screen) {}

    // The column's tile on the stage (null when too small to draw).
    geometry::Rect rect(const StripModel::Column& column) const;
    // Along the strip's axis and measured from the tile's leading edge: where
    // the content sits; none when the whole tile can hold it.
    std::optional<Segment> contentSegment(const StripModel::Column& column) const;

    // For a tile straddling a screen edge: the longest of its pieces before,
    // on and after the screen, each kept `margin` away from the edges, as a
    // range from the tile's lower bound. None when the tile lies wholly inside
    // or outside the screen or no piece is left.
    static std::optional<Segment> contentSegment(Segment tile, Segment screen, double margin);
};

}  // namespace korvix_app::strip
