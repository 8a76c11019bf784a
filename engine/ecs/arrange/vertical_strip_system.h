#pragma once
// The layout of vertical strips (strips with VerticalStrip and without a fixed
// layout): rows down the display, stacked windows side by side in a row, the
// focused window kept in view when focus or membership changed, windows off
// the display parked at its top or bottom edge. Windows always move by
// animation. An exclusive system: it reads and writes the model directly.

namespace ecs {
class World;
}

namespace korvix_engine::arrange {

void vertical_strip_layout(ecs::World& world);

}  // namespace korvix_engine::arrange
