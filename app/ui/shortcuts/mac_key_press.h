#pragma once
// A key press as macOS describes it: the hardware key code (kVK_...) and the
// modifier flags (Shift 0x20000, Control 0x40000, Option 0x80000, Command
// 0x100000). A press that carries them as its native key and modifiers (with
// no native scan code) is read from those; any other from its Qt key, as typed
// on a US keyboard, and its modifiers as Qt names them on a Mac (Command is
// Qt's Control, Control is Qt's Meta), the convention the desktop's keys follow.

#include <QKeyEvent>
#include <cstdint>
#include <optional>

namespace korvix_ui::shortcuts {

struct MacKeyPress {
    static constexpr std::uint64_t shift = 0x20000;
    static constexpr std::uint64_t control = 0x40000;
    static constexpr std::uint64_t option = 0x80000;
    static constexpr std::uint64_t command = 0x100000;
    // Shift, Control, Option and Command; Caps Lock, Fn and the keypad flag do not count.
    static constexpr std::uint64_t modifierMask = 0x1E0000;
    // A key no chord can name.
    static constexpr std::uint16_t unknownKey = 0xFFFF;

    std::uint16_t keyCode = 0;
    std::uint64_t flags = 0;
    bool isRepeat = false;

    bool holds(std::uint64_t flag) const { return (flags & flag) != 0; }
    friend bool operator==(const MacKeyPress&, const MacKeyPress&) = default;
};

// None for a press of a modifier key alone.
std::optional<MacKeyPress> macKeyPress(const QKeyEvent& event);

}  // namespace korvix_ui::shortcuts
