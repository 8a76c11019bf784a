#pragma once
// Turns a horizontal strip's columns into rectangles relative to the strip's
// origin: columns side by side, each column's height shared among its rows.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/layout/function_ref.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"

namespace korvix_engine::layout {

// Least height a stacked window keeps when the column honours its wishes.
inline constexpr std::int32_t kMinStackRow = 200;
// Room above a tabbed stack's windows for the tab bar.
inline constexpr std::int32_t kTabInset = 28;

// Heights for the rows of a column of the given total height that keep the
// current heights where possible; none when some row would drop below 200.
std::optional<std::vector<std::int32_t>> fit_window_sizes(std::span<const std::int32_t> sizes,
                                                          std::int32_t total);
// count shares of total that add up to it exactly.
std::vector<std::int32_t> even_split(std::size_t count, std::int32_t total);

// One window's rectangle, strip-relative.
struct Placement {
    Entity window;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    Point layout_position() const { return {left, top}; }
    Size bounds() const { return {sub_sat(right, left), sub_sat(bottom, top)}; }
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The current size of a window; none when it no longer exists as a window.
using SizeLookup = FunctionRef<std::optional<Size>(Entity)>;

// Walks the columns left to right. tab_inset: shorten tabbed-stack windows by
// the tab bar (only while the engine service runs). Windows that no longer
// exist get no placement and take no space.
std::vector<Placement> relative_positions(const LayoutStrip& strip, std::int32_t column_height,
                                          bool tab_inset, SizeLookup size_of);

// Appends one column's placements; exposed for the vertical layout, which
// walks rows with the same rule across the other axis.
void column_positions(const LayoutStrip& strip, const StripColumn& column, std::int32_t left,
                      std::int32_t column_height, SizeLookup size_of, std::vector<Placement>& out);

}  // namespace korvix_engine::layout
