/*
 * Resolves key names to key codes by linear search through constant tables and an optional keymap.
 * A name first passes through the alias table, then the keymap, then the two fixed tables, and the
 * first match wins. Comparison is exact, so letter case matters.
 */
#include "engine/core/key_codes.h"

#include <array>

namespace korvix_engine::config {
namespace {

// Constant tables need no one-time set-up: they exist before any thread asks.
constexpr std::array<KeyName, 66> dependent_keys = {{
    {"a", 0},  {"s", 1},  {"d", 2},  {"f", 3},  {"h", 4},  {"g", 5},  {"z", 6},  {"x", 7},
    {"c", 8},  {"v", 9},  {"section", 10}, {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14},
    {"r", 15}, {"y", 16}, {"t", 17}, {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22},
    {"5", 23}, {"equal", 24}, {"9", 25}, {"7", 26}, {"minus", 27}, {"8", 28}, {"0", 29},
    {"rightbracket", 30}, {"o", 31}, {"u", 32}, {"leftbracket", 33}, {"i", 34}, {"p", 35},
    {"l", 37}, {"j", 38}, {"quote", 39}, {"k", 40}, {"semicolon", 41}, {"backslash", 42},
    {"comma", 43}, {"slash", 44}, {"n", 45}, {"m", 46}, {"period", 47}, {"grave", 50},
    {"keypaddecimal", 65}, {"keypadmultiply", 67}, {"keypadplus", 69}, {"keypadclear", 71},
    {"keypaddivide", 75}, {"keypadenter", 76}, {"keypadminus", 78}, {"keypadequals", 81},
    {"keypad0", 82}, {"keypad1", 83}, {"keypad2", 84}, {"keypad3", 85}, {"keypad4", 86},
    {"keypad5", 87}, {"keypad6", 88}, {"keypad7", 89}, {"keypad8", 91}, {"keypad9", 92},
}};

// These names are the same on every layout, and generate_virtual_keymap does not translate them.
// Entries are not sorted by code (54 comes after 59), so a lookup has to scan.
constexpr std::array<KeyName, 49> independent_keys = {{
    {"return", 36}, {"tab", 48}, {"space", 49}, {"delete", 51}, {"escape", 53},
    {"command", 55}, {"shift", 56}, {"capslock", 57}, {"option", 58}, {"control", 59},
    {"rightcommand", 54}, {"rightshift", 60}, {"rightoption", 61}, {"rightcontrol", 62},
    {"function", 63}, {"f17", 64}, {"volumeup", 72}, {"volumedown", 73}, {"mute", 74},
    {"f18", 79}, {"f19", 80}, {"f20", 90}, {"f5", 96}, {"f6", 97}, {"f7", 98}, {"f3", 99},
    {"f8", 100}, {"f9", 101}, {"f11", 103}, {"f13", 105}, {"f16", 106}, {"f14", 107},
    {"f10", 109}, {"contextualmenu", 110}, {"f12", 111}, {"f15", 113}, {"help", 114},
    {"home", 115}, {"pageup", 116}, {"forwarddelete", 117}, {"f4", 118}, {"end", 119},
    {"f2", 120}, {"pagedown", 121}, {"f1", 122}, {"leftarrow", 123}, {"rightarrow", 124},
    {"downarrow", 125}, {"uparrow", 126},
}};

struct KeyAlias {
    std::string_view alias;
    std::string_view name;
};

// No target is itself an alias, so one pass resolves a name fully; a new entry should point
// straight at a table name.
constexpr std::array<KeyAlias, 5> aliases = {{
    {"=", "equal"}, {"up", "uparrow"}, {"down", "downarrow"}, {"left", "leftarrow"},
    {"right", "rightarrow"},
}};

// The optional is needed because 0 is a real code, that of "a", and cannot stand for a missing
// name.
std::optional<KeyCode> find_in(std::span<const KeyName> table, std::string_view name) {
    for (const auto& key : table) {
        if (key.name == name) return key.code;
    }
    return std::nullopt;
}

}  // namespace

std::span<const KeyName> layout_dependent_keys() { return dependent_keys; }
std::span<const KeyName> layout_independent_keys() { return independent_keys; }

// The result views either a constant table name or the caller's own text, so in the second case it
// is valid only as long as that text.
std::string_view resolve_key_alias(std::string_view name) {
    for (const auto& entry : aliases) {
        if (entry.alias == name) return entry.name;
    }
    return name;
}

// With the German keymap "z" gives 16, the key that types z there; with an empty keymap the fixed
// table gives 6.
std::optional<KeyCode> find_key_code(std::string_view name, std::span<const KeymapEntry> keymap) {
    name = resolve_key_alias(name);
    // Order matters when two keys type the same text: on the US layout both 18 and 83 type "1",
    // and a generated keymap lists 18 first, so the number row wins over the keypad.
    for (const auto& entry : keymap) {
        if (entry.text == name) return entry.code;
    }
    // The test is for presence, not value, so code 0 counts as found.
    if (auto code = find_in(dependent_keys, name)) return code;
    return find_in(independent_keys, name);
}

}  // namespace korvix_engine::config
