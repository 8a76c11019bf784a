#pragma once
// Where the strip stage puts things: the scale and the rectangle standing for
// the display (so every column is drawn at its true place and length, those
// scrolled away running past the screen's edges), which columns are dimmed
// as mostly off screen, the glow under the focused column, and the spacing of
// stacked tiles.

#include <optional>

#include "app/core/geometry/geometry.h"
#include "app/core/strip/stage_layout.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::strip {

struct StageGeometry {
    // None when the model has no viewport (the stage then shows the compact
    // preview). `screenShare` is the share of the stage's extent along the
    // axis the screen may take; none lets the stage choose.
    static std::optional<StageLayout> layout(const StripModel& model, geometry::Size stage,
                                             std::optional<double> screenShare);
    // 1 for a column with a spatial frame or more than half on the screen;
    // else 0.72 when branded, 0.42 when not.
    static double columnOpacity(const StripModel::Column& column, const StripModel::Viewport& view, bool branded);

    struct Glow {
        geometry::Point center;
        double radius = 0;      // of the gradient, across x; the ellipse is 0.7 of it high
        geometry::Rect ellipse;
        friend bool operator==(const Glow&, const Glow&) = default;
    };
    // Under the first column holding the focused window, in branded stages
    // that may be translucent only.
    static std::optional<Glow> glow(const StripModel& model, const StageLayout& layout, bool branded, bool opaque);

    // Between stacked tiles: the model's gap at scale when it has spacing, else 3.
    static double stackSpacing(const StripModel& model, double scale);
};

}  // namespace korvix_app::strip
