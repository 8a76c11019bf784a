#pragma once
// The frame a window gets when it starts floating.

#include <span>

#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// Each side at most 80 % of the usable area, the origin clamped into it, then
// moved 32 points by the first of (+32, +32), (+32, -32), (-32, +32),
// (-32, -32), (+32, 0), (-32, 0), (0, +32), (0, -32) that keeps it inside
// (edges included); unshifted when none does.
Rect fit_floating_frame(Rect frame, Rect usable);

// Windows floated together land apart: a frame whose origin is one of `taken`
// moves on in steps of 32 points along the first diagonal (down and right,
// down and left, up and right, up and left) that leads to a free origin
// inside `usable`; it stays when none does.
Rect cascade_floating_frame(Rect frame, std::span<const Point> taken, Rect usable);

// The frame of a window that leaves a strip to float: the frame the strip gave
// it while that lies wholly inside `usable`; else (parked past the display's
// edge, or scrolled partly off it) fitted as above, apart from `taken`.
Rect frame_out_of_strip(Rect frame, Rect usable, std::span<const Point> taken);

}  // namespace korvix_engine::layout
