#pragma once
// Sizes read back from windows that reach past the displays: a display holds
// such a window short at its edge (a column parked there), and that clamp
// never becomes the window's size in the model. The rule is in engine/layout.
// And the displays beside one, where a window parked past its edge would show.

#include <vector>

#include "ecs/query.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::model {

using DisplayBounds = ecs::Query<Display>;

// The size the model keeps of a window standing at `origin` with the model
// size `wanted` (absolute) that reads back as `real`.
layout::Size size_kept_from_readback(const DisplayBounds& displays, layout::Point origin, layout::Size wanted,
                                     layout::Size real);

// The same for a size change the engine did not make, read as the frame `real`:
// an edge the user dragged gives its extent (layout::size_kept_from_change).
layout::Size size_kept_from_change(const DisplayBounds& displays, layout::Point origin, layout::Size wanted,
                                   const layout::Rect& real);

// The frames of every display but the one numbered `id`.
std::vector<layout::Rect> other_display_bounds(const DisplayBounds& displays, decltype(Display::id) id);

}  // namespace korvix_engine::model
