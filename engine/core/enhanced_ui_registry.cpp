/*
 * Hands out one shared state record per process id and lets go of it again, with a single mutex
 * guarding the table.
 */
#include "engine/core/enhanced_ui_registry.h"

namespace korvix_engine::core {

std::shared_ptr<EnhancedUiState> EnhancedUiRegistry::state_for(ProcessId pid) {
    std::lock_guard lock(mutex_);
    // operator[] inserts a null pointer for a new id; testing and filling it under the same lock
    // gives concurrent callers the same record.
    auto& state = states_[pid];
    if (!state) state = std::make_shared<EnhancedUiState>();
    return state;
}

void EnhancedUiRegistry::forget(ProcessId pid) {
    // Declared before the inner scope so that it is destroyed after the lock is released.
    std::shared_ptr<EnhancedUiState> released;
    {
        std::lock_guard lock(mutex_);
        const auto found = states_.find(pid);
        if (found == states_.end()) return;
        released = std::move(found->second);
        states_.erase(found);
    }
    // The record may be freed here, outside the table's lock.
}

EnhancedUiRegistry& enhanced_ui_states() {
    static EnhancedUiRegistry registry;
    return registry;
}

std::shared_ptr<EnhancedUiState> enhanced_ui_state_for(ProcessId pid) {
    return enhanced_ui_states().state_for(pid);
}

void forget_enhanced_ui_state(ProcessId pid) { enhanced_ui_states().forget(pid); }

}  // namespace korvix_engine::core
