#pragma once
// Finding the window that lies in a direction from another (within a strip's
// columns, within a fixed layout's slots, or among free windows by their
// centres), stepping through preset size ratios, and reading a strip's column
// extents and far edge.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/layout/function_ref.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"
#include "engine/layout/reshuffle.h"
#include "engine/layout/scroll_physics.h"
#include "engine/types/command.h"

namespace korvix_engine::layout {

// Directions are the commands' own: Nth counts columns (or slots) from 0.

// The neighbour within the strip's structure; in a fixed layout, the slot neighbour.
std::optional<Entity> get_window_in_direction(types::Direction direction, Entity window,
                                              const LayoutStrip& strip);

// The neighbour among a fixed layout's slots: First/Last/Nth by slot order,
// the others by slot centres.
std::optional<Entity> fixed_neighbour(const std::optional<FixedState>& state, types::Direction direction,
                                      Entity window);

// (2 × position + size) / 2 per coordinate.
Point window_centre(Point position, Size size);

struct CentredWindow {
    Entity window;
    Point centre;
};
// The nearest candidate whose centre lies in the direction's 90° cone (edges
// included); the earliest wins a tie. The caller leaves the window itself out.
std::optional<Entity> nearest_in_direction(types::Direction direction, Point from,
                                           std::span<const CentredWindow> candidates);

// True when the two rectangles share an area of positive width and height.
bool overlaps_with_positive_area(const Rect& a, const Rect& b);

// The area two rectangles (minimum corner first) share; 0 when they do not meet.
std::int64_t overlap_area(const Rect& a, const Rect& b);

// Which of the areas (displays) a frame overlaps most. Of equal overlaps the
// later wins, so a frame on none of them gets the last. None without areas.
std::optional<std::size_t> most_overlapped(const Rect& frame, std::span<const Rect> areas);

// The next ratio from a preset list (ascending) with a 0.05 tolerance.
double next_preset_ratio(std::span<const double> presets, types::ResizeDirection direction, bool wrap,
                         double current);

// A window's extent: its pending resize width when present, else its width;
// none when it has no frame.
using ExtentLookup = FunctionRef<std::optional<std::int32_t>(Entity)>;
// A head's layout position along the axis and its extent; none without a frame.
using HeadSpanLookup = FunctionRef<std::optional<AxisSpan>(Entity)>;

std::vector<ColumnExtent> column_widths(const LayoutStrip& strip, ExtentLookup extent_of);

// The strip-relative far edge of the last column: its head's layout position
// plus its extent. Strip-relative, so it can be compared with the usable
// extent however far the strip is scrolled or wherever the display sits.
std::optional<std::int32_t> strip_far_edge(const LayoutStrip& strip, HeadSpanLookup head_span);

}  // namespace korvix_engine::layout
