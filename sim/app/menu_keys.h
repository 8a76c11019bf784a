#pragma once
// The key a menu item's key equivalent names on the desktop's keyboard (a US
// one), and the chord text `korvix-sim key` takes for it ("cmd+comma").

#include <cstdint>
#include <optional>
#include <string>

#include "app/core/ports/main_menu.h"

namespace korvix::sim {

struct MenuKey {
    std::uint8_t code = 0;    // the virtual key code
    std::uint64_t flags = 0;  // the generic modifier flags (menu_modifier bits) held with it
    friend bool operator==(const MenuKey&, const MenuKey&) = default;
};

// None for an item without a key equivalent, or one no key types. An upper-case
// letter or a shifted symbol holds shift too, as AppKit reads it.
std::optional<MenuKey> menu_key(const korvix_app::ports::MenuItem& item);

// Modifier words in the order ctrl, alt, shift, cmd, then the key's name.
std::string chord_text(const MenuKey& key);

}  // namespace korvix::sim
