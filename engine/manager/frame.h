#pragma once
// Window and display frames: integer rectangles (minimum and maximum corner) in
// global display coordinates, origin at the top left of the main display, y down.

#include "engine/core/geometry.h"

namespace korvix_engine::manager {

using Frame = core::Rect;

}  // namespace korvix_engine::manager
