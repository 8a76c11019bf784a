#pragma once
// The frame a window gets when it starts floating.

#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// Each side at most 80 % of the usable area, the origin clamped into it, then
// moved 32 points by the first of (+32, +32), (+32, -32), (-32, +32),
// (-32, -32), (+32, 0), (-32, 0), (0, +32), (0, -32) that keeps it inside
// (edges included); unshifted when none does.
Rect fit_floating_frame(Rect frame, Rect usable);

}  // namespace korvix_engine::layout
