#pragma once
// The modifier keys of a key binding or a key press: nine flags (left and right
// alt, shift, cmd and ctrl, and fn) in an unsigned 16-bit word, made from modifier
// words such as "ctrl + alt" by parse_modifiers.

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace korvix_engine::config {

class ModifierMask {
public:
    constexpr ModifierMask() = default;
    constexpr explicit ModifierMask(std::uint16_t bits) : bits_(bits) {}

    static const ModifierMask LALT, RALT, LSHIFT, RSHIFT, LCMD, RCMD, LCTRL, RCTRL, FN;
    // The side-less names stand for both keys of their kind.
    static const ModifierMask ALT, SHIFT, CMD, CTRL;

    constexpr std::uint16_t bits() const { return bits_; }
    constexpr bool empty() const { return bits_ == 0; }
    constexpr bool contains(ModifierMask other) const { return (bits_ & other.bits_) == other.bits_; }

    friend constexpr ModifierMask operator|(ModifierMask a, ModifierMask b) {
        return ModifierMask(static_cast<std::uint16_t>(a.bits_ | b.bits_));
    }
    friend constexpr ModifierMask operator&(ModifierMask a, ModifierMask b) {
        return ModifierMask(static_cast<std::uint16_t>(a.bits_ & b.bits_));
    }
    constexpr ModifierMask& operator|=(ModifierMask other) { return *this = *this | other; }
    friend constexpr bool operator==(ModifierMask, ModifierMask) = default;

private:
    std::uint16_t bits_ = 0;
};

inline constexpr ModifierMask ModifierMask::LALT{0x001};
inline constexpr ModifierMask ModifierMask::RALT{0x002};
inline constexpr ModifierMask ModifierMask::LSHIFT{0x004};
inline constexpr ModifierMask ModifierMask::RSHIFT{0x008};
inline constexpr ModifierMask ModifierMask::LCMD{0x010};
inline constexpr ModifierMask ModifierMask::RCMD{0x020};
inline constexpr ModifierMask ModifierMask::LCTRL{0x040};
inline constexpr ModifierMask ModifierMask::RCTRL{0x080};
inline constexpr ModifierMask ModifierMask::FN{0x100};
inline constexpr ModifierMask ModifierMask::ALT{0x003};
inline constexpr ModifierMask ModifierMask::SHIFT{0x00C};
inline constexpr ModifierMask ModifierMask::CMD{0x030};
inline constexpr ModifierMask ModifierMask::CTRL{0x0C0};

// Words joined by "+", white space around each ignored: "ctrl + alt" is CTRL | ALT.
// The words are alt lalt ralt shift lshift rshift cmd lcmd rcmd ctrl lctrl rctrl fn,
// case-sensitive; the first other word (an empty one too) fails with
// "korvix_engine::config::parse_modifiers: Invalid modifier: <word>".
korvix::Result<ModifierMask> parse_modifiers(std::string_view text);

// Whether a key press's modifiers trigger a binding's. Per kind (alt, shift, cmd,
// ctrl): a binding without the kind wants neither key; otherwise the press holds at
// least one of the binding's keys of that kind and none outside them, so ALT takes
// either alt key while LALT takes only the left one. FN must be equal.
bool modifiers_match(ModifierMask binding, ModifierMask press);

// Whether some key press triggers both bindings: the same FN and, per kind, both
// without it or sharing a key of it (ALT and LALT overlap; LALT and RALT do not).
bool modifiers_overlap(ModifierMask a, ModifierMask b);

}  // namespace korvix_engine::config
