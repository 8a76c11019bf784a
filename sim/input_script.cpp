/*
 * Builds keyboard, trackpad and wheel events from text and numbers, and reads back what a keyboard
 * event types. A chord string is split into a key and modifier words, the words become flags, and
 * key_press turns the result into a down and up pair. Typed text goes through key_press too, but
 * also writes each character into a field of its events, which typed_characters looks at before it
 * falls back on the key table.
 */
#include "sim/input_script.h"

#include <string>

#include "base/utf8/utf8.h"
#include "engine/core/key_codes.h"
#include "engine/core/modifier_mask.h"

namespace korvix::sim {

namespace {

using korvix_engine::config::ModifierMask;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// The device bit and generic flag of each side of each modifier kind.
struct Side {
    ModifierMask left, right;
    std::uint64_t left_bit, right_bit, generic;
};
// parse_modifier_flags walks this table for each word, to settle side-less ones on the left key,
// and once more at the end to turn the pressed sides into flags.
constexpr Side sides[] = {
    {ModifierMask::LALT, ModifierMask::RALT, macos::event_flag::left_option,
     macos::event_flag::right_option, macos::event_flag::option},
    {ModifierMask::LSHIFT, ModifierMask::RSHIFT, macos::event_flag::left_shift,
     macos::event_flag::right_shift, macos::event_flag::shift},
    {ModifierMask::LCMD, ModifierMask::RCMD, macos::event_flag::left_command,
     macos::event_flag::right_command, macos::event_flag::command},
    {ModifierMask::LCTRL, ModifierMask::RCTRL, macos::event_flag::left_control,
     macos::event_flag::right_control, macos::event_flag::control},
};

// The keys of a US keyboard that type something: key code, then the
// character without and with shift.
struct TypingKey {
    std::uint8_t code;
    char plain;
    char shifted;
};
constexpr TypingKey typing_keys[] = {
    {0, 'a', 'A'},   {1, 's', 'S'},   {2, 'd', 'D'},   {3, 'f', 'F'},   {4, 'h', 'H'},   {5, 'g', 'G'},
    {6, 'z', 'Z'},   {7, 'x', 'X'},   {8, 'c', 'C'},   {9, 'v', 'V'},   {11, 'b', 'B'},  {12, 'q', 'Q'},
    {13, 'w', 'W'},  {14, 'e', 'E'},  {15, 'r', 'R'},  {16, 'y', 'Y'},  {17, 't', 'T'},  {18, '1', '!'},
    {19, '2', '@'},  {20, '3', '#'},  {21, '4', '$'},  {22, '6', '^'},  {23, '5', '%'},  {24, '=', '+'},
    {25, '9', '('},  {26, '7', '&'},  {27, '-', '_'},  {28, '8', '*'},  {29, '0', ')'},  {30, ']', '}'},
    {31, 'o', 'O'},  {32, 'u', 'U'},  {33, '[', '{'},  {34, 'i', 'I'},  {35, 'p', 'P'},  {37, 'l', 'L'},
    {38, 'j', 'J'},  {39, '\'', '"'}, {40, 'k', 'K'},  {41, ';', ':'},  {42, '\\', '|'}, {43, ',', '<'},
    {44, '/', '?'},  {45, 'n', 'N'},  {46, 'm', 'M'},  {47, '.', '>'},  {49, ' ', ' '},  {50, '`', '~'},
};

}  // namespace

std::optional<Chord> key_for_character(char32_t c) {
    for (const TypingKey& key : typing_keys) {
        // The plain character is compared first, so a space, the same with and without shift,
        // comes back without the shift flags.
        if (c == char32_t(key.plain)) return Chord{key.code, 0};
        if (c == char32_t(key.shifted)) return Chord{key.code, macos::event_flag::left_shift | macos::event_flag::shift};
    }
    if (c == '\n' || c == '\r') return Chord{36, 0};  // return
    if (c == '\t') return Chord{48, 0};               // tab
    return std::nullopt;
}

korvix::Result<std::vector<macos::CgEvent>> type_text(std::string_view text) {
    std::vector<macos::CgEvent> events;
    for (std::size_t at = 0; at < text.size();) {
        auto decoded = korvix::utf8::decode(text, at);
        // Bad bytes anywhere discard the events built so far: the caller gets the whole text or an
        // error.
        if (!decoded) return korvix::fail("the text to type is not UTF-8");
        at += decoded->length;
        const char32_t c = decoded->code_point;
        // Key code 0 is also the key of "a", so for a character without a key only the field set
        // below tells what was typed.
        const Chord chord = key_for_character(c).value_or(Chord{});
        for (macos::CgEvent event : key_press(chord)) {
            event.set_integer_field(typed_character_field, std::int64_t(c));
            events.push_back(std::move(event));
        }
    }
    return events;
}

std::string typed_characters(const macos::CgEvent& event) {
    std::string out;
    if (auto c = event.integer_field(typed_character_field); c > 0 && c <= 0x10FFFF) {
        korvix::utf8::append(out, char32_t(c));
        return out;
    }
    // Tested after the carried character, so an event that carries one types it even with command
    // held.
    if (event.flags & (macos::event_flag::command | macos::event_flag::control)) return out;
    const auto code = event.integer_field(macos::event_field::keycode);
    const bool shifted = (event.flags & macos::event_flag::shift) != 0;
    // No code appears twice in the table, so at most one character is added.
    for (const TypingKey& key : typing_keys)
        if (key.code == code) out.push_back(shifted ? key.shifted : key.plain);
    // key_for_character maps both "\n" and "\r" to this key, so without a carried character either
    // reads back as "\r".
    if (code == 36) out = "\r";
    if (code == 48) out = "\t";
    return out;
}

korvix::Result<std::uint64_t> parse_modifier_flags(std::string_view words) {
    // Validate the words as a binding would, then press: a side-less word ("alt")
    // presses the left key, a sided one its own side.
    auto all = korvix_engine::config::parse_modifiers(words);
    if (!all) return korvix::fail(all.error().message);
    std::uint64_t flags = 0;
    ModifierMask pressed;
    while (!words.empty()) {
        std::size_t plus = words.find('+');
        // Without a further "+", plus is npos and substr takes all that is left; the next line
        // then empties words and ends the loop.
        std::string_view word = trim(words.substr(0, plus));
        words = plus == std::string_view::npos ? std::string_view() : words.substr(plus + 1);
        // Words are parsed one at a time because the left and right key of one kind, named as two
        // words, would together look like a side-less word and lose the right key.
        ModifierMask mask = *korvix_engine::config::parse_modifiers(word);
        for (const Side& side : sides)
            if (mask.contains(side.left) && mask.contains(side.right)) mask = side.left;
        pressed |= mask;
    }
    for (const Side& side : sides) {
        if (pressed.contains(side.left)) flags |= side.left_bit | side.generic;
        if (pressed.contains(side.right)) flags |= side.right_bit | side.generic;
    }
    if (pressed.contains(ModifierMask::FN)) flags |= macos::event_flag::secondary_fn;
    return flags;
}

korvix::Result<Chord> parse_chord(std::string_view text) {
    // The last "+" separates the key: "ctrl+alt+h" gives "h" and "ctrl+alt". Text that ends in "+"
    // leaves an empty key and is refused below.
    std::size_t split = text.rfind('+');
    std::string_view key = trim(split == std::string_view::npos ? text : text.substr(split + 1));
    if (key.empty()) return korvix::fail("the chord \"" + std::string(text) + "\" names no key");
    auto code = korvix_engine::config::find_key_code(key, {});
    if (!code) return korvix::fail("unknown key \"" + std::string(key) + "\"");
    Chord chord{*code, 0};
    if (split == std::string_view::npos) return chord;
    auto flags = parse_modifier_flags(text.substr(0, split));
    if (!flags) return korvix::fail(flags.error().message);
    chord.flags = *flags;
    return chord;
}

std::vector<macos::CgEvent> key_press(const Chord& chord) {
    macos::CgEvent down;
    down.type = macos::event_type::key_down;
    down.flags = chord.flags;
    down.set_integer_field(macos::event_field::keycode, chord.key_code);
    // Copied once flags and key code are set, so the release carries the same modifiers as the
    // press.
    macos::CgEvent up = down;
    up.type = macos::event_type::key_up;
    return {down, up};
}

// Gives steps + 2 events. For swipe(3, 0.3, 3) the touches begin at x 0.35, 0.45 and 0.55, move by
// offsets of 0.1, 0.2 and 0.3, and the closing event repeats the last position.
std::vector<macos::CgEvent> swipe(int fingers, double dx, int steps) {
    if (fingers < 1) fingers = 1;
    if (steps < 1) steps = 1;
    auto touches_at = [&](double offset, bool began) {
        std::vector<macos::Touch> touches;
        for (int i = 0; i < fingers; ++i)
            touches.push_back({std::uint64_t(i + 1), 0.35 + 0.1 * i + offset, 0.5, began});
        return touches;
    };
    auto gesture = [](std::uint32_t phase, std::vector<macos::Touch> touches) {
        macos::CgEvent event;
        event.type = macos::event_type::gesture;
        event.gesture = macos::GestureEvent{macos::event_type::gesture, phase, std::move(touches)};
        return event;
    };
    std::vector<macos::CgEvent> events;
    events.push_back(gesture(1, touches_at(0, true)));
    for (int step = 1; step <= steps; ++step)
        events.push_back(gesture(4, touches_at(dx * step / steps, false)));
    events.push_back(gesture(8, touches_at(dx, false)));
    return events;
}

// Axis 1 takes the vertical delta and axis 2 the sideways one. Point deltas are ten times the line
// deltas: a dy of 3 gives 30.
macos::CgEvent scroll(double dx, double dy) {
    macos::CgEvent event;
    event.type = macos::event_type::scroll_wheel;
    event.set_integer_field(macos::event_field::scroll_is_continuous, 0);
    event.set_double_field(macos::event_field::scroll_delta_axis1, dy);
    event.set_double_field(macos::event_field::scroll_delta_axis2, dx);
    event.set_double_field(macos::event_field::scroll_point_delta_axis1, dy * 10);
    event.set_double_field(macos::event_field::scroll_point_delta_axis2, dx * 10);
    return event;
}

}  // namespace korvix::sim
