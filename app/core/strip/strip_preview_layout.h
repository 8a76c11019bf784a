#pragma once
// The geometry of the compact strip miniature, which shows the whole strip
// at once: each column's length along the axis in proportion to its weight,
// and the arithmetic of dragging a column to a new place (where the others
// move to make room, where the drop line goes, what a drop asks for).
// Positions along the axis are measured from the leading edge of the row of
// columns.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::strip {

struct StripPreviewLayout {
    // A column being dragged: its index and how far it has been moved along
    // the axis, in points.
    struct Drag {
        std::int64_t index = 0;
        double offset = 0;
        friend bool operator==(const Drag&, const Drag&) = default;
    };
    // What a drop asks the strip for: move this window's column to this
    // 1-based position.
    struct Move {
        std::int64_t windowID = 0;
        std::int64_t position = 0;
        friend bool operator==(const Move&, const Move&) = default;
    };

    // weight / max(sum of weights, 1) of what the spacing leaves of `extent`
    // (never below zero), so weights summing below 1 do not fill the extent.
    static std::vector<double> lengths(const StripModel& model, double extent, double spacing);
    // The middle of each column along the axis.
    static std::vector<double> columnCenters(const std::vector<double>& lengths, double spacing);
    // Where the dragged column would land; none without a drag.
    static std::optional<std::int64_t> target(const std::optional<Drag>& drag, const std::vector<double>& lengths,
                                              double spacing);
    // How far column `column` is moved while a drag is in progress: the
    // dragged one follows the pointer, the ones it passed make room by its
    // length plus the spacing, the rest stay.
    static double dragOffset(std::int64_t column, const std::optional<Drag>& drag, std::optional<std::int64_t> target,
                             const std::vector<double>& lengths, double spacing);
    // The middle of the gap the dragged column would drop into.
    static double dropLine(std::int64_t target, std::int64_t from, const std::vector<double>& lengths,
                           double spacing);
    // The request a drop makes: none when the column lands where it was or
    // holds no window; else its focused window (or first) and the new place.
    static std::optional<Move> drop(const StripModel& model, const Drag& drag, const std::vector<double>& lengths,
                                    double spacing);

    // At rest, each column's rectangle inside a `size` drawing: the row is
    // centred along the axis and fills the drawing across it.
    static std::vector<geometry::Rect> flowingRects(const StripModel& model, geometry::Size size, double spacing);
    // With spatial frames (fixed layouts): each framed column at its frame,
    // at least a point each way; columns without a frame get none.
    static std::vector<std::optional<geometry::Rect>> spatialRects(const StripModel& model, geometry::Size size);
    static bool isSpatial(const StripModel& model);
};

}  // namespace korvix_app::strip
