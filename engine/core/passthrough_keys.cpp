#include "engine/core/passthrough_keys.h"

namespace korvix_engine::core {

bool is_passthrough(std::span<const PassthroughKey> keys, config::KeyCode code,
                    config::ModifierMask modifiers) {
    for (const auto& key : keys) {
        if (key.code == code && config::modifiers_match(key.modifiers, modifiers)) return true;
    }
    return false;
}

PassthroughKeysCell::PassthroughKeysCell()
    : current_(std::make_shared<const PassthroughKeys>()) {}

std::shared_ptr<const PassthroughKeys> PassthroughKeysCell::load() const {
    return current_.load(std::memory_order_acquire);
}

void PassthroughKeysCell::store(PassthroughKeys keys) {
    current_.store(std::make_shared<const PassthroughKeys>(std::move(keys)),
                   std::memory_order_release);
}

PassthroughKeysCell& passthrough_keys() {
    static PassthroughKeysCell cell;
    return cell;
}

}  // namespace korvix_engine::core
