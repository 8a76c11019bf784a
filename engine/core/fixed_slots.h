#pragma once
// Slot rectangles of the fixed "grid" and "columns" layouts (one to four slots) for
// an area of a given size. Pure integer maths; sums are taken wide and saturated so
// extreme sizes cannot wrap.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/config_enums.h"
#include "engine/core/geometry.h"

namespace korvix_engine::core {

// The slots are relative to the area's origin; the first row has y = 0.
// Mode Columns gives the columns arrangement, every other mode the grid.
// `slots` is limited to 1..4 (0 counts as 1); the gap to 0..min(width, height)/8.
// Columns: equal shares separated by the gap, the rounding remainder where the
// floors step. Grid: halves, then the right column split, then quarters; the odd
// point goes to the right column and the lower row.
std::vector<Rect> fixed_rectangles(LayoutMode mode, std::size_t slots, std::int32_t width, std::int32_t height,
                                   std::int32_t gap);

}  // namespace korvix_engine::core
