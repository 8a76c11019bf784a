/*
 * Resolves the swipe, scroll and drag settings of one configuration into a flat MotionSettings.
 * motion_settings copies out the chosen values unclamped; the two usable_ methods apply the limits
 * when a value is read, so callers needing a bounded number must go through them.
 */
#include "engine/core/motion_settings.h"

#include <algorithm>
#include <cmath>

namespace korvix_engine::config {

double MotionSettings::usable_sensitivity() const {
    // NaN is tested first because std::clamp would pass it through, its comparisons all being
    // false; positive infinity needs no test and clamps to 2.0.
    return std::isnan(sensitivity) ? 0.35 : std::clamp(sensitivity, 0.1, 2.0);
}

double MotionSettings::usable_deceleration() const {
    return std::isnan(deceleration) ? 4.0 : std::clamp(deceleration, 1.0, 10.0);
}

MotionSettings motion_settings(const InnerConfig& inner) {
    const MainOptions& options = inner.options;
    const SwipeOptions swipe = inner.swipe.value_or(SwipeOptions{});
    const GestureOptions gesture = swipe.gesture.value_or(GestureOptions{});
    const ScrollOptions scroll = swipe.scroll.value_or(ScrollOptions{});

    MotionSettings settings;
    settings.sensitivity = swipe.sensitivity.value_or(options.swipe_sensitivity.value_or(settings.sensitivity));
    settings.deceleration = swipe.deceleration.value_or(options.swipe_deceleration.value_or(settings.deceleration));
    settings.continuous = swipe.continuous.value_or(options.continuous_swipe.value_or(true));
    settings.snap = swipe.snap.value_or(false);
    settings.finger_count = gesture.fingers_count ? gesture.fingers_count : options.swipe_gesture_fingers;
    settings.direction =
        gesture.direction.value_or(options.swipe_gesture_direction.value_or(SwipeGestureDirection::Natural));
    settings.vertical_swipes = gesture.vertical.value_or(true);
    settings.window_step = scroll.window_step.value_or(false);
    settings.scroll_modifier = scroll.modifier.value_or(ModifierMask::ALT);
    // Needs scroll_modifier already settled: ALT (0x003) with a vertical LSHIFT (0x004) gives
    // 0x007.
    if (scroll.vertical_modifier) settings.vertical_scroll_modifier = settings.scroll_modifier | *scroll.vertical_modifier;
    if (inner.drag) settings.drag_modifier = inner.drag->modifier;
    return settings;
}

}  // namespace korvix_engine::config
