#pragma once
// Giving a window a column width: the operation desks, window rules and the
// session's restored widths share.

#include <cstdint>

#include "ecs/entity.h"
#include "ecs/world.h"

namespace korvix_engine::arrange {

// Unless `keep_frame`, writes `width` into the window's Bounds; then sets its
// WidthRatio to `ratio` and its preferred width to `width`, keeping its
// preferred height. A window that no longer exists is left alone.
void apply_desk_widths(ecs::World& world, ecs::Entity window, bool keep_frame, std::int32_t width, double ratio);

}  // namespace korvix_engine::arrange
