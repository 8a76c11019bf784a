/*
 * Answers what each key types from a table, and turns the service's current layout into the keymap
 * that find_key_code searches before its fixed tables.
 */
#include "engine/core/keyboard_layout.h"

namespace korvix_engine::config {

TableKeyboardLayout::TableKeyboardLayout(std::string name,
                                         std::vector<std::pair<KeyCode, std::string>> keys)
    : name_(std::move(name)), keys_(std::move(keys)) {}

std::optional<std::string> TableKeyboardLayout::translate_unmodified(KeyCode code) const {
    // Checked before the table, so a key marked as failing gives none even when it has a text.
    if (failing_keys_.contains(code)) return std::nullopt;
    for (const auto& [key, text] : keys_) {
        if (key == code) return text;
    }
    // Empty text means the key types nothing, which differs from a failed translation.
    return std::string();
}

std::shared_ptr<const KeyboardLayout> FixedKeyboardLayoutService::current_layout() {
    // Counted even when the layout is null.
    ++layout_reads_;
    return layout_;
}

korvix::Result<VirtualKeymap> generate_virtual_keymap(KeyboardLayoutService& service) {
    const auto layout = service.current_layout();
    if (!layout) {
        return korvix::fail(
            "korvix_engine::config::generate_virtual_keymap: problem fetching current virtual "
            "keyboard layout.");
    }
    VirtualKeymap keymap;
    keymap.reserve(layout_dependent_keys().size());
    for (const auto& key : layout_dependent_keys()) {
        // Only a failed translation skips the key; one that types nothing is kept with empty text.
        if (auto text = layout->translate_unmodified(key.code)) {
            keymap.push_back({std::move(*text), key.code});
        }
    }
    return keymap;
}

}  // namespace korvix_engine::config
