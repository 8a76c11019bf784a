/*
 * Flattens the optional configuration tables into one plain InputSettings. The nested tables
 * become pointers that are null when any level above is absent, so each later line tests one
 * pointer before reading. The pointers refer into the caller's config and are not kept.
 */
#include "engine/platform/input_settings.h"

namespace korvix_engine::platform {

InputSettings input_settings(const config::InnerConfig& config) {
    InputSettings settings;
    if (config.drag && config.drag->modifier && !config.drag->modifier->empty())
        settings.drag_modifier = *config.drag->modifier;

    const config::SwipeOptions* swipe = config.swipe ? &*config.swipe : nullptr;
    const config::ScrollOptions* scroll = swipe && swipe->scroll ? &*swipe->scroll : nullptr;
    const config::GestureOptions* gesture = swipe && swipe->gesture ? &*swipe->gesture : nullptr;

    if (scroll && scroll->modifier) settings.scroll_modifier = *scroll->modifier;
    // Needs scroll_modifier settled first: with none configured, the vertical chord becomes ALT
    // plus the vertical modifier.
    if (scroll && scroll->vertical_modifier)
        settings.vertical_scroll_modifier = settings.scroll_modifier | *scroll->vertical_modifier;
    settings.window_step = scroll && scroll->window_step.value_or(false);
    settings.snap = swipe && swipe->snap.value_or(false);

    // The source is chosen before the range check: a gesture table asking for 2 fingers yields
    // none, even if the older option says 4.
    std::optional<std::uint64_t> fingers =
        gesture && gesture->fingers_count ? gesture->fingers_count
                                          : config.options.swipe_gesture_fingers;
    if (fingers && *fingers > 2) settings.gesture_fingers = fingers;

    const auto direction = gesture && gesture->direction ? gesture->direction
                                                         : config.options.swipe_gesture_direction;
    settings.reversed = direction == config::SwipeGestureDirection::Reversed;
    settings.vertical_gestures = !gesture || gesture->vertical.value_or(true);
    return settings;
}

}  // namespace korvix_engine::platform
