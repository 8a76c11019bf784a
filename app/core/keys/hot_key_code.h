#pragma once
// What a global hot-key registration needs of a chord: the key's virtual key
// code and the system's modifier bits.

#include <cstdint>
#include <optional>

#include "app/core/keys/key_chord.h"

namespace korvix_app::keys {

struct HotKeyCode {
    // The system's modifier bits.
    static constexpr std::uint32_t kCommand = 0x0100;
    static constexpr std::uint32_t kShift = 0x0200;
    static constexpr std::uint32_t kOption = 0x0800;
    static constexpr std::uint32_t kControl = 0x1000;

    std::uint16_t keyCode = 0;
    std::uint32_t modifierMask = 0;
    friend bool operator==(const HotKeyCode&, const HotKeyCode&) = default;

    // The registration for a chord. A sided modifier ("lctrl") sets the bit of
    // its plain modifier: the system registers no sides, and dropping the name
    // would register a bare key that swallows every press of it. None when the
    // key has no code or the chord has no modifier at all.
    static std::optional<HotKeyCode> of(const KeyChord& chord);
};

}  // namespace korvix_app::keys
