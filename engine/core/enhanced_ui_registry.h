#pragma once
// Per-process state of the accessibility attribute AXEnhancedUserInterface, which the
// window code switches off around its frame writes and back on afterwards. One record
// per process id, shared by that process's window objects and their guards; the
// registry drops its reference when the application terminates, and the record lives
// on while window objects still hold it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace korvix_engine::core {

using ProcessId = std::int32_t;

// Read and changed only under `mutex` (the guard operations keep its invariants).
struct EnhancedUiState {
    std::mutex mutex;
    std::uint64_t guard_count = 0;  // guards now held for windows of the process
    bool known_off = false;         // read as off: no guard is granted while this record lives
    bool switched_off = false;      // the engine switched it off and must switch it back on
};

class EnhancedUiRegistry {
public:
    // The process's record, made fresh when the id has none; the registry keeps its own reference.
    std::shared_ptr<EnhancedUiState> state_for(ProcessId pid);
    // Drops the registry's reference; nothing happens for an id without a record.
    void forget(ProcessId pid);

private:
    // Never held together with a record's own lock.
    std::mutex mutex_;
    std::unordered_map<ProcessId, std::shared_ptr<EnhancedUiState>> states_;
};

// The process-wide registry (made on first use) and its two operations.
EnhancedUiRegistry& enhanced_ui_states();
std::shared_ptr<EnhancedUiState> enhanced_ui_state_for(ProcessId pid);
void forget_enhanced_ui_state(ProcessId pid);

}  // namespace korvix_engine::core
