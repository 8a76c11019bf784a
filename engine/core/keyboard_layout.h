#pragma once
// The user's keyboard layout, as far as key bindings need it: what each key types
// without modifiers. The platform supplies the current layout through
// KeyboardLayoutService; layouts given as data (US, German, French) serve tests
// and desktops without a layout service of their own.

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "engine/core/key_codes.h"

namespace korvix_engine::config {

class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The text the key types when pressed alone (dead keys give their own character,
    // a key that types nothing the empty text), or none when the translation fails.
    virtual std::optional<std::string> translate_unmodified(KeyCode code) const = 0;
};

class KeyboardLayoutService {
public:
    virtual ~KeyboardLayoutService() = default;
    // The current ASCII-capable layout, or null when it cannot be read.
    virtual std::shared_ptr<const KeyboardLayout> current_layout() = 0;
};

// A layout given as a table of (key code, text); keys outside the table type nothing.
// Translation of chosen keys can be made to fail.
class TableKeyboardLayout final : public KeyboardLayout {
public:
    TableKeyboardLayout(std::string name, std::vector<std::pair<KeyCode, std::string>> keys);

    const std::string& name() const { return name_; }
    std::optional<std::string> translate_unmodified(KeyCode code) const override;
    void fail_translation_of(KeyCode code) { failing_keys_.insert(code); }

private:
    std::string name_;
    std::vector<std::pair<KeyCode, std::string>> keys_;
    std::set<KeyCode> failing_keys_;
};

TableKeyboardLayout us_keyboard_layout();
// German: key 6 types "y" and key 16 "z".
TableKeyboardLayout german_keyboard_layout();
// French AZERTY: key 0 types "q", key 12 "a", the number row "&", "é", ... unshifted.
TableKeyboardLayout french_keyboard_layout();

// A service that reports one fixed layout (or none: an unreadable layout) and
// counts how often it was asked.
class FixedKeyboardLayoutService final : public KeyboardLayoutService {
public:
    explicit FixedKeyboardLayoutService(std::shared_ptr<const KeyboardLayout> layout)
        : layout_(std::move(layout)) {}

    std::shared_ptr<const KeyboardLayout> current_layout() override;
    int layout_reads() const { return layout_reads_; }

private:
    std::shared_ptr<const KeyboardLayout> layout_;
    int layout_reads_ = 0;
};

// The keymap of the current layout: for every layout-dependent key in table order,
// the text it types and its code; keys whose translation fails are left out.
// Fails with "korvix_engine::config::generate_virtual_keymap: problem fetching
// current virtual keyboard layout." when the layout cannot be read: the caller logs
// that at error level and goes on with an empty keymap (the fixed tables alone).
korvix::Result<VirtualKeymap> generate_virtual_keymap(KeyboardLayoutService& service);

}  // namespace korvix_engine::config
