#pragma once
// The keys the focused window's application gets instead of the engine. The key
// handling reads the list on every key press; focus changes and reloads replace it
// whole. A reader keeps its snapshot for as long as it likes.

#include <span>
#include <vector>

#include "engine/core/key_codes.h"
#include "engine/core/modifier_mask.h"
#include "engine/core/snapshot_cell.h"

namespace korvix_engine::core {

struct PassthroughKey {
    config::KeyCode code = 0;
    config::ModifierMask modifiers;
    friend bool operator==(const PassthroughKey&, const PassthroughKey&) = default;
};

using PassthroughKeys = std::vector<PassthroughKey>;

// Whether a press of `code` with `modifiers` is one of `keys` (same code, and the
// entry's modifiers match the press's).
bool is_passthrough(std::span<const PassthroughKey> keys, config::KeyCode code,
                    config::ModifierMask modifiers);

// Readers take a snapshot without a lock and copy nothing; a store replaces the
// whole list, the old one freed when its last reader lets go.
using PassthroughKeysCell = SnapshotCell<PassthroughKeys>;

// The process-wide cell, empty until a window first gains focus.
PassthroughKeysCell& passthrough_keys();

}  // namespace korvix_engine::core
