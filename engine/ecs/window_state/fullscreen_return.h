#pragma once
// The decisions of a window's return from native full screen: when its frame
// has settled (steady for 120 ms, or 1.5 s after it left, whichever comes
// first) and whether it comes back narrowed to the new-window width.

#include <cstdint>
#include <optional>

#include "ecs/time.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::window_state {

// Steady for more than this, the frame has settled.
inline constexpr ecs::Duration settle_steady_time = std::chrono::nanoseconds(119'999'999);
// Settled at the latest once this long has passed since the window left.
inline constexpr ecs::Duration settle_time_limit = std::chrono::milliseconds(1500);

struct SettleStep {
    model::FullscreenLeaving state;
    bool settled = false;
};

// One frame of waiting: the frame read now and the frame's time step.
SettleStep settle_step(model::FullscreenLeaving state, const layout::Rect& frame, ecs::Duration dt);

// The width a returning window is narrowed to, or none to keep its size: with a
// new-window width ratio r, the target is r × the usable width (rounded); a
// window wider than that is narrowed when it still spans 90 % of the usable
// width or is taller than the usable area.
std::optional<std::int32_t> returning_width(layout::Size size, const layout::Rect& usable,
                                            std::optional<double> new_window_ratio);

}  // namespace korvix_engine::window_state
