#pragma once
// One frame's input events added up for the gesture arithmetic
// (engine/layout/swipe_math.h).

#include <cstdint>
#include <optional>

#include "engine/layout/swipe_math.h"
#include "engine/platform/event.h"

namespace korvix_engine::scroll {

// Adds one input event. Finger swipes count only with the configured finger
// count; vertical finger swipes only on a vertical strip.
void add_swipe_event(layout::SwipeInput& input, const platform::Event& event, double sensitivity,
                     std::optional<std::uint64_t> finger_count, bool vertical_strip);

}  // namespace korvix_engine::scroll
