#pragma once
// The window tiles inside one column of a strip drawing: a tabbed column
// shows its front window alone with the column's window count as a badge;
// any other column shows its windows in order, stacked across the strip's
// axis, sharing the column's room equally with `spacing` between them.

#include <cstdint>
#include <optional>
#include <vector>

#include "app/core/geometry/geometry.h"
#include "app/core/strip/strip_model.h"

namespace korvix_app::strip {

struct ColumnTile {
    const StripModel::Window* window = nullptr;  // points into the column
    geometry::Rect rect;
    std::optional<std::int64_t> badge;
};

// `vertical` is the strip's axis: a horizontal strip stacks top to bottom.
std::vector<ColumnTile> columnTiles(const StripModel::Column& column, const geometry::Rect& rect, bool vertical,
                                    double spacing);

}  // namespace korvix_app::strip
