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
#include "engine/manager/window_api.h"

namespace korvix_engine::session {

// The saved frame fitted into a display rectangle: its size clamped to the
// display's, its origin kept inside.
layout::Rect fit_into(const layout::Rect& frame, const layout::Rect& display);

// The display rectangle a frame is fitted onto: with one display that one,
// else the one it overlaps most (ties to the later one, so with no overlap the
// last). None without displays.
std::optional<layout::Rect> display_for(const layout::Rect& frame, const std::vector<layout::Rect>& displays);

// Where one window of the model is to be put.
struct WindowPlacement {
    ecs::Entity window;
    layout::Rect frame;
};

// Puts one window at `frame` through its interface; true when it reads back
// there. A window whose cached frame is `frame` already is only read (the user
// may have moved it since); any other is written (origin, then size) and read
// back, and written once more when it is not there yet.
bool move_window_to(manager::WindowApi& window, const layout::Rect& frame);

// Puts each listed window of the model at its frame: the windows of different
// applications side by side on the task pool, each application's in list order.
// Each frame becomes the window's Bounds and Position, and its pending moves and
// resizes are dropped, so no layout move overrides it. Returns, in list order,
// whether each window reads back exactly at its frame.
std::vector<bool> put_windows_at(ecs::World& world, const std::vector<WindowPlacement>& placements);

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
