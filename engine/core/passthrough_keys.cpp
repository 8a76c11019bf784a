/*
 * Looks a key press up by linear search, ending at the first entry that fits, and owns the shared
 * list, created on first use.
 */
#include "engine/core/passthrough_keys.h"

namespace korvix_engine::core {

bool is_passthrough(std::span<const PassthroughKey> keys, config::KeyCode code,
                    config::ModifierMask modifiers) {
    for (const auto& key : keys) {
        if (key.code == code && config::modifiers_match(key.modifiers, modifiers)) return true;
    }
    return false;
}

PassthroughKeysCell& passthrough_keys() {
    static PassthroughKeysCell cell;
    return cell;
}

}  // namespace korvix_engine::core
