#pragma once
// A picture of the simulated desktop as a person would see it: the displays side
// by side, wallpaper, windows back to front in their app's colour with their
// titles, the Dock, overlays (dimming and flash messages), the menu-bar
// application's own windows with their pixels, at their level and alpha, and the
// menu bar with the status items. Drawn with Qt offscreen; only the daemon links this.

#include <cstdint>
#include <vector>

#include "base/result.h"
#include "sim/sim_state.h"

namespace korvix::sim::render {

// Starts the offscreen Qt application if none runs; call it on the main thread
// before serving, so that later drawing from other threads finds it.
void prepare();

korvix::Result<std::vector<std::uint8_t>> render_png(const WorldSnapshot& world);

}  // namespace korvix::sim::render
