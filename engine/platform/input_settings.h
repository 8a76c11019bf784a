#pragma once
// The options the input tap reads at every event, with their fallbacks from the
// newer tables to the older [options] keys and their defaults applied.

#include <cstdint>
#include <optional>

#include "engine/core/option_model.h"

namespace korvix_engine::platform {

struct InputSettings {
    // Turns a mouse drag into a window drag; none: no window drags.
    std::optional<config::ModifierMask> drag_modifier;
    // Modifier scrolling: ALT unless configured.
    config::ModifierMask scroll_modifier = config::ModifierMask::ALT;
    // The scroll modifier plus [swipe.scroll] vertical_modifier; none when that is unset.
    std::optional<config::ModifierMask> vertical_scroll_modifier;
    bool window_step = false;
    bool snap = false;
    // None when unset or 2 or less: gestures are ignored.
    std::optional<std::uint64_t> gesture_fingers;
    bool reversed = false;
    bool vertical_gestures = true;
};

InputSettings input_settings(const config::InnerConfig& config);

}  // namespace korvix_engine::platform
