/*
 * Holds the built-in actions as one constant table and answers two questions from it.
 * default_shortcuts copies action names and chords into a fresh ShortcutMap, and
 * command_for_shortcut searches the same rows for the command text. The two meet in the action
 * name alone: a configuration may bind other chords to an action, while its command still comes
 * from here. The table is constant, so neither function needs a lock or a setup call.
 */
#include "engine/core/shortcut_table.h"

#include <array>

namespace korvix_engine::core {

namespace {

// The views point at string literals, which live as long as the program, so a row owns no memory
// and a command can be handed out by view.
struct BuiltinShortcut {
    std::string_view action;
    std::string_view command;
    std::string_view chord;
    std::string_view second_chord;  // empty: the action has one chord
};

// Row order carries no meaning while action names are unique: the map sorts by name, and the
// search compares names exactly. With a name repeated, both functions would use the first row,
// since emplace keeps an existing entry. A new row also changes the default document and the count
// of 55 that the tests expect.
constexpr BuiltinShortcut kBuiltins[] = {
    {"focus-first", "window focus first", "ctrl + alt + cmd - left", ""},
    {"focus-last", "window focus last", "ctrl + alt + cmd - right", ""},
    {"move-first", "window swap first", "ctrl + alt + cmd + shift - left", ""},
    {"move-last", "window swap last", "ctrl + alt + cmd + shift - right", ""},
    {"center", "window center", "ctrl + alt - c", ""},
    {"resize-grow", "window resize grow", "ctrl + alt - equal", ""},
    {"resize-shrink", "window resize shrink", "ctrl + alt - minus", ""},
    {"resize-taller", "window vertical resize grow", "ctrl + alt + shift - equal", ""},
    {"resize-shorter", "window vertical resize shrink", "ctrl + alt + shift - minus", ""},
    {"focus-1", "window focus 1", "ctrl + alt - 1", ""},
    {"focus-2", "window focus 2", "ctrl + alt - 2", ""},
    {"focus-3", "window focus 3", "ctrl + alt - 3", ""},
    {"focus-4", "window focus 4", "ctrl + alt - 4", ""},
    {"focus-5", "window focus 5", "ctrl + alt - 5", ""},
    {"focus-6", "window focus 6", "ctrl + alt - 6", ""},
    {"focus-7", "window focus 7", "ctrl + alt - 7", ""},
    {"focus-8", "window focus 8", "ctrl + alt - 8", ""},
    {"focus-9", "window focus 9", "ctrl + alt - 9", ""},
    {"cycle-width", "window resize cycle", "ctrl + alt - r", ""},
    {"full-width", "window fullwidth", "ctrl + alt - f", ""},
    {"toggle-focus", "window togglefocus", "ctrl + alt - g", ""},
    {"exit-focus", "window exitfocus", "ctrl + alt + shift - g", ""},
    {"stack", "window stack", "ctrl + alt - s", ""},
    {"unstack", "window unstack", "ctrl + alt - u", ""},
    {"toggle-tabs", "window tabbeddisplay", "ctrl + alt - t", ""},
    {"equalize", "window equalize", "ctrl + alt - 0", ""},
    {"next-display", "window nextdisplay", "ctrl + alt - n", ""},
    {"workspace-1", "window virtualnum 1", "ctrl + alt + cmd - 1", ""},
    {"workspace-2", "window virtualnum 2", "ctrl + alt + cmd - 2", ""},
    {"workspace-3", "window virtualnum 3", "ctrl + alt + cmd - 3", ""},
    {"workspace-4", "window virtualnum 4", "ctrl + alt + cmd - 4", ""},
    {"workspace-5", "window virtualnum 5", "ctrl + alt + cmd - 5", ""},
    {"workspace-6", "window virtualnum 6", "ctrl + alt + cmd - 6", ""},
    {"workspace-7", "window virtualnum 7", "ctrl + alt + cmd - 7", ""},
    {"workspace-8", "window virtualnum 8", "ctrl + alt + cmd - 8", ""},
    {"workspace-9", "window virtualnum 9", "ctrl + alt + cmd - 9", ""},
    {"move-to-workspace-1", "window virtualmovenum 1", "ctrl + alt + cmd + shift - 1", ""},
    {"move-to-workspace-2", "window virtualmovenum 2", "ctrl + alt + cmd + shift - 2", ""},
    {"move-to-workspace-3", "window virtualmovenum 3", "ctrl + alt + cmd + shift - 3", ""},
    {"move-to-workspace-4", "window virtualmovenum 4", "ctrl + alt + cmd + shift - 4", ""},
    {"move-to-workspace-5", "window virtualmovenum 5", "ctrl + alt + cmd + shift - 5", ""},
    {"move-to-workspace-6", "window virtualmovenum 6", "ctrl + alt + cmd + shift - 6", ""},
    {"move-to-workspace-7", "window virtualmovenum 7", "ctrl + alt + cmd + shift - 7", ""},
    {"move-to-workspace-8", "window virtualmovenum 8", "ctrl + alt + cmd + shift - 8", ""},
    {"move-to-workspace-9", "window virtualmovenum 9", "ctrl + alt + cmd + shift - 9", ""},
    {"toggle-floating", "window manage", "ctrl + alt + shift - f", ""},
    {"pause", "togglepause", "ctrl + alt - q", ""},
    {"focus-left", "window focus west", "ctrl + alt - h", "ctrl + alt - left"},
    {"focus-down", "window focus south", "ctrl + alt - j", "ctrl + alt - down"},
    {"focus-up", "window focus north", "ctrl + alt - k", "ctrl + alt - up"},
    {"focus-right", "window focus east", "ctrl + alt - l", "ctrl + alt - right"},
    {"move-left", "window swap west", "ctrl + alt + shift - h", "ctrl + alt + shift - left"},
    {"move-down", "window swap south", "ctrl + alt + shift - j", "ctrl + alt + shift - down"},
    {"move-up", "window swap north", "ctrl + alt + shift - k", "ctrl + alt + shift - up"},
    {"move-right", "window swap east", "ctrl + alt + shift - l", "ctrl + alt + shift - right"},
};

}  // namespace

ShortcutMap default_shortcuts() {
    ShortcutMap shortcuts;
    for (const BuiltinShortcut& row : kBuiltins) {
        // A row with one chord becomes a plain text and a row with two becomes a list, and the
        // difference shows when the map is written as JSON: center gives a string, focus-left
        // gives an array with the h chord before the arrow chord.
        Shortcut binding = row.second_chord.empty()
                               ? Shortcut(std::string(row.chord))
                               : Shortcut(std::vector<std::string>{std::string(row.chord),
                                                                   std::string(row.second_chord)});
        shortcuts.emplace(std::string(row.action), std::move(binding));
    }
    return shortcuts;
}

// A linear scan over the short table, with no map to build or keep. The returned view refers to
// the table's literal and does not depend on the caller's action text.
std::optional<std::string_view> command_for_shortcut(std::string_view action) {
    for (const BuiltinShortcut& row : kBuiltins) {
        // The length check rules out most rows before any byte is compared.
        if (row.action.size() == action.size() && row.action == action) return row.command;
    }
    // An empty action also ends here, because no row has an empty name; so does a different case
    // such as Center.
    return std::nullopt;
}

}  // namespace korvix_engine::core
