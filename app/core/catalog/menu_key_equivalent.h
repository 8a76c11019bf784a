#pragma once
// A chord as a menu key equivalent: one key and the four modifier flags, or
// nothing when the chord's key cannot stand in a menu (the function keys).

#include <optional>
#include <variant>

#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

struct MenuKeyEquivalent {
    struct Character {
        char value;  // letters in lower case, digits and punctuation as typed
        friend bool operator==(const Character&, const Character&) = default;
    };
    enum class Special { left, right, up, down, home, end, pageUp, pageDown, deleteKey, forwardDelete, escape, tab, space,
                         returnKey };
    using Key = std::variant<Character, Special>;

    Key key;
    bool control = false;
    bool option = false;
    bool command = false;
    bool shift = false;

    // Sided modifiers count as their plain ones.
    static std::optional<MenuKeyEquivalent> make(const keys::KeyChord& chord);
    friend bool operator==(const MenuKeyEquivalent&, const MenuKeyEquivalent&) = default;
};

}  // namespace korvix_app::catalog
