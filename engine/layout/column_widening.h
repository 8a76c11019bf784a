#pragma once
// After a window refused to become as narrow as asked, the other windows of
// its column are widened to match it, so the column keeps one width.

#include <optional>
#include <span>
#include <vector>

#include "engine/layout/geometry.h"
#include "engine/layout/strip_column.h"

namespace korvix_engine::layout {

struct WindowSize {
    Entity window;
    Size bounds;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// column: the column's windows with their bounds (the examined window's real
// size already stored). Returns the resizes to queue: each narrower window
// gets the widest width and keeps its own height, so the rows of a stack keep
// their split.
std::vector<WindowSize> widen_column_after_refused_resize(std::span<const WindowSize> column,
                                                          Entity examined, Size requested, Size real);

}  // namespace korvix_engine::layout
