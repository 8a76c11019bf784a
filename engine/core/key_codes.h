#pragma once
// Key names → macOS virtual key codes: two fixed tables (the keys whose character
// depends on the keyboard layout, named as on a US keyboard, and the keys that do
// not) and a keymap generated from the user's layout, searched first so that "z"
// names the key that types z on that layout.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvix_engine::config {

using KeyCode = std::uint8_t;

struct KeyName {
    std::string_view name;
    KeyCode code;
};

// The text a layout types for one key without modifiers, and the key.
struct KeymapEntry {
    std::string text;
    KeyCode code;
    friend bool operator==(const KeymapEntry&, const KeymapEntry&) = default;
};

// Generated from the current keyboard layout; may be empty.
using VirtualKeymap = std::vector<KeymapEntry>;

// 66 keys from "a" (0) to "keypad9" (92), in table order.
std::span<const KeyName> layout_dependent_keys();
// 49 keys from "return" (36) to "uparrow" (126), in table order.
std::span<const KeyName> layout_independent_keys();

// The alias a name stands for ("=" → "equal", "left" → "leftarrow", "up", "down",
// "right" likewise), or the name itself.
std::string_view resolve_key_alias(std::string_view name);

// After the alias, the first exact match in the keymap, then the layout-dependent
// table, then the layout-independent one; none when no entry has the name.
std::optional<KeyCode> find_key_code(std::string_view name, std::span<const KeymapEntry> keymap);

}  // namespace korvix_engine::config
