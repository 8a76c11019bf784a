#pragma once
// Putting windows back where they were before the engine managed them: on
// pause and at exit every window with a saved original frame goes back to that
// frame, fitted onto the display it overlaps most; dimming is lifted and the
// overlay windows are closed. At exit, tiled windows without a saved frame are
// at least brought back on screen.

#include <cstdint>
#include <optional>
#include <vector>

#include "ecs/entity.h"
#include "ecs/world.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::session {

// The saved frame fitted into a display rectangle: its size clamped to the
// display's, its origin kept inside.
layout::Rect fit_into(const layout::Rect& frame, const layout::Rect& display);

// The display rectangle a frame is fitted onto: with one display that one,
// else the one it overlaps most (ties to the later one, so with no overlap the
// last). None without displays.
std::optional<layout::Rect> display_for(const layout::Rect& frame, const std::vector<layout::Rect>& displays);

// Puts a window of the model at `frame`: sizes and moves it, makes that its
// Bounds and Position and drops its pending moves and resizes, so no layout
// move overrides it. True when the window reads back exactly at `frame`.
bool put_window_at(ecs::World& world, ecs::Entity entity, const layout::Rect& frame);

// Moves each listed window that has a saved frame back to it, fitted onto a
// display, and makes that its Bounds and Position (dropping pending moves and
// resizes). Returns the ids of the windows that read back exactly at the
// fitted frame: the ones really put back.
std::vector<std::int32_t> restore_saved_frames(ecs::World& world, const std::vector<ecs::Entity>& windows);

// Every window with a saved frame, except windows on disabled displays, set
// aside for native full screen, or not tiled (unless a window rule placed
// them); then lifts the dimming of every window and clears the overlays.
// Returns what restore_saved_frames returns.
std::vector<std::int32_t> restore_all_windows(ecs::World& world);

// The exit's own step for the tiled windows that have no saved frame to go back
// to: each that is not wholly on a display is brought onto the display it
// overlaps most (the restore above puts the others back); then the overlays are
// cleared. Floating windows stay where the user put them.
void bring_tiled_windows_on_screen(ecs::World& world);

}  // namespace korvix_engine::session
