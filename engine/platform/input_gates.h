#pragma once
// The two process-wide switches the input tap reads on every event without going
// through the model: window management paused (set by pausing and resuming, and
// whenever a configuration is applied) and the configuration's modifierScroll.

#include <atomic>

namespace korvix_engine::platform {

struct InputGates {
    std::atomic<bool> management_paused{false};
    std::atomic<bool> modifier_scroll_enabled{true};
};

// The engine's switches (MANAGEMENT_PAUSED and MODIFIER_SCROLL_ENABLED).
InputGates& input_gates();

}  // namespace korvix_engine::platform
