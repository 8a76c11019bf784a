#pragma once
// settle_dragged_window: what a hand drag meant once the window is let go. Each
// window carrying ManualDrag keeps the size it was given (beyond 2 points) and,
// carried 16 points or more, changes places: its column moves to where its
// centre points among the strip's columns, or in a fixed layout it swaps slots
// with the slot under its centre. One undo snapshot before a change.

#include "ecs/world.h"

namespace korvix_engine::pointer {

void settle_dragged_window(ecs::World& world);

}  // namespace korvix_engine::pointer
