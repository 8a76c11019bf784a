#pragma once
// Which window takes the focus when the focused one leaves a strip, and where
// a window that comes back into a strip goes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "engine/layout/function_ref.h"
#include "engine/layout/layout_strip.h"

namespace korvix_engine::layout {

// Left and right edge of a column head on screen, as the layout will have it;
// none without a frame.
using HeadEdgesLookup = FunctionRef<std::optional<std::pair<std::int32_t, std::int32_t>>(Entity)>;

// The middle of two edges, rounded toward zero.
std::int32_t centre_between(std::int32_t low, std::int32_t high);

// The window that takes the focus when `removed` leaves `strip`: the next (or,
// for the last, the previous) entry of its tabbed stack; nothing for a window in
// a tab group; else the column head other than `removed` whose centre is
// nearest `reference_x` (the earlier on a tie), or the first other head when no
// head's edges are known.
std::optional<Entity> focus_successor(const LayoutStrip& strip, Entity removed, std::int32_t reference_x,
                                      HeadEdgesLookup edges_of);

// Where a column for a window centred at `centre` goes: before the first head
// whose centre lies right of it, else at the end.
std::size_t insertion_by_centre(const LayoutStrip& strip, std::int32_t centre, HeadEdgesLookup edges_of);

}  // namespace korvix_engine::layout
