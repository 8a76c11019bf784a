#pragma once
// Where the menu-bar application's status items sit on the main display's
// menu bar: from the right edge leftwards in the order they were made, before
// (to the right of) the engine's own items. Shared by the ports, which report
// a button's frame, and the snapshot, which draws the items there.

#include <vector>

#include "engine/platform/macos/types.h"
#include "sim/app/app_world.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;

// Space left at the bar's right end and between two items.
inline constexpr double status_bar_right_margin = 14;
inline constexpr double status_item_spacing = 12;

// One slot per item that has an image, in the items' order; `bar` in global
// top-left coordinates.
std::vector<macos::Rect> app_status_item_slots(const macos::Rect& bar, const std::vector<AppStatusItem>& items);

// The right end left for the engine's items once the application's are placed.
double engine_status_items_right(const macos::Rect& bar, const std::vector<AppStatusItem>& items);

}  // namespace korvix::sim
