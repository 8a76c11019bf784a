#pragma once
// The process-wide switches the input tap reads on every event without going
// through the model: window management paused (set by pausing and resuming, and
// whenever a configuration is applied), the configuration's modifierScroll, and
// whether every key press goes to Korvix while one of its chord fields records.

#include <atomic>

namespace korvix_engine::platform {

struct InputGates {
    std::atomic<bool> management_paused{false};
    std::atomic<bool> modifier_scroll_enabled{true};
    // Korvix asked for the keys (a chord field of its records, request
    // "chord-recording"); it gets them only while an application the engine
    // keeps no window of is in front (Korvix, its settings window key: the
    // engine may not know it as a process of its own), as front switches and
    // focuses on managed windows tell.
    std::atomic<bool> menu_bar_app_records{false};
    std::atomic<bool> unmanaged_front{false};

    // A key press is Korvix's, never a binding's.
    bool keys_to_menu_bar_app() const {
        return menu_bar_app_records.load(std::memory_order_acquire) && unmanaged_front.load(std::memory_order_acquire);
    }
};

// The engine's switches (MANAGEMENT_PAUSED and MODIFIER_SCROLL_ENABLED).
InputGates& input_gates();

}  // namespace korvix_engine::platform
