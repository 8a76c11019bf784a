/*
 * Both functions decide from their arguments alone, so the caller has to store the state
 * settle_step returns and pass it in again on the next frame.
 */
#include "engine/ecs/window_state/fullscreen_return.h"

namespace korvix_engine::window_state {

SettleStep settle_step(model::FullscreenLeaving state, const layout::Rect& frame, ecs::Duration dt) {
    state.total += dt;
    bool settled = false;
    if (frame == state.last_frame) {
        // Any change of the frame restarts this count, while total keeps running towards the
        // limit.
        state.stable += dt;
        settled = state.stable > settle_steady_time;
    } else {
        state.last_frame = frame;
        state.stable = ecs::Duration::zero();
    }
    return {state, settled || state.total >= settle_time_limit};
}

std::optional<std::int32_t> returning_width(layout::Size size, const layout::Rect& usable,
                                            std::optional<double> new_window_ratio) {
    if (!new_window_ratio) return std::nullopt;
    const std::int32_t usable_width = layout::width_of(usable);
    const std::int32_t target = layout::ratio_extent(*new_window_ratio, usable_width);
    if (size.width <= target) return std::nullopt;
    // With a usable width of 1,512 the bound is 1,360.8, so 1,361 spans and 1,360 does not.
    const bool spans = static_cast<double>(size.width) >= 0.9 * static_cast<double>(usable_width);
    const bool too_tall = size.height > layout::height_of(usable);
    if (!spans && !too_tall) return std::nullopt;
    return target;
}

}  // namespace korvix_engine::window_state
