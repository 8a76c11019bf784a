#pragma once
// The effective swipe, scroll and drag settings: each taken from the newer
// [swipe], [swipe.gesture], [swipe.scroll] or [drag] table, else from the older
// [options] key, else its default. Read by the event tap and the scrolling
// systems from a snapshot they already hold.

#include <cstdint>
#include <optional>

#include "engine/core/option_model.h"

namespace korvix_engine::config {

struct MotionSettings {
    double sensitivity = 0.35;   // gain of trackpad swipes
    double deceleration = 4.0;   // decay rate of the glide after a swipe, per second
    bool continuous = true;      // bound the scroll range by the first and last columns
    bool snap = false;           // a released swipe settles on a column
    std::optional<std::uint64_t> finger_count;  // none: swipes off
    SwipeGestureDirection direction = SwipeGestureDirection::Natural;
    bool vertical_swipes = true;
    bool window_step = false;
    ModifierMask scroll_modifier = ModifierMask::ALT;
    // The scroll modifier together with [swipe.scroll] vertical_modifier; none
    // when that is not set (no vertical wheel switching).
    std::optional<ModifierMask> vertical_scroll_modifier;
    std::optional<ModifierMask> drag_modifier;  // none (or an empty mask): no dragging

    // The limits the swipe systems apply: sensitivity 0.1 to 2.0, deceleration
    // 1.0 to 10.0; a value that is not a number counts as the default.
    double usable_sensitivity() const;
    double usable_deceleration() const;
    // Gestures count only with a finger count above 2.
    bool swipes_enabled() const { return finger_count && *finger_count > 2; }
    bool dragging_enabled() const { return drag_modifier && !drag_modifier->empty(); }
};

MotionSettings motion_settings(const InnerConfig& inner);

}  // namespace korvix_engine::config
