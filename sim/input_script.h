#pragma once
// The input events a person makes, as the taps would see them: a key chord such
// as "ctrl+alt+h", a trackpad swipe, a wheel scroll.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/platform/macos/input_tap_port.h"

namespace korvix::sim {

namespace macos = korvix_engine::platform::macos;

struct Chord {
    std::uint8_t key_code = 0;
    std::uint64_t flags = 0;  // CGEventFlags: device bit of each key plus its generic flag
};

// Modifier words joined by "+" before the key name ("ctrl+alt+h", "cmd+shift+left").
// A side-less modifier presses the left key.
korvix::Result<Chord> parse_chord(std::string_view text);

// The CGEventFlags of modifier words joined by "+" ("ctrl+cmd"), as a person presses them.
korvix::Result<std::uint64_t> parse_modifier_flags(std::string_view words);

// Key down then key up.
std::vector<macos::CgEvent> key_press(const Chord& chord);

// The character a keyboard event types, as CGEventKeyboardSetUnicodeString
// gives it: the desktop's own field of the event, a Unicode scalar value.
inline constexpr int typed_character_field = 1000;

// The key of a US keyboard that types `c`, with shift where it needs it
// (return for "\n" and "\r", tab for "\t"); none for a character without one.
std::optional<Chord> key_for_character(char32_t c);

// Key downs and ups that type `text` (UTF-8), one character after the other:
// each on its key of a US keyboard, with shift where the character needs it,
// and carrying the character itself, so characters without a key there ("é",
// "中") are typed too, on key code 0. Fails on text that is not UTF-8.
korvix::Result<std::vector<macos::CgEvent>> type_text(std::string_view text);

// What a keyboard event types: the character it carries, else its key's on a
// US keyboard with the shift it has; empty for a key that types nothing or a
// press with command or control held.
std::string typed_characters(const macos::CgEvent& event);

// `fingers` touches that begin together, move `dx` trackpad widths sideways in
// `steps` equal steps, then end.
std::vector<macos::CgEvent> swipe(int fingers, double dx, int steps);

// One wheel event: dx sideways, dy up and down, in lines.
macos::CgEvent scroll(double dx, double dy);

}  // namespace korvix::sim
