/*
 * Builds the list of bindings for a chosen preset. Three presets derive from the catalog defaults:
 * one is the defaults as they are, two filter the chords of the direction actions by key. The
 * fourth ignores the default chords and fills the catalog's actions from a table of its own,
 * leaving out chords that macOS already uses. Every path yields one binding per catalog action, in
 * catalog order, with an empty key where no chord is left.
 */
#include "app/core/catalog/shortcut_preset.h"

#include <algorithm>
#include <map>
#include <string>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/system_shortcuts.h"
#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

namespace {

bool isDirectionAction(std::string_view action) {
    // Only these eight actions are filtered. Others, such as focus-first or center, keep their
    // default chords in the vim and arrows presets even if a key matches a dropped one.
    static constexpr std::string_view kDirectionActions[] = {"focus-left", "focus-right", "focus-up", "focus-down",
                                                            "move-left",  "move-right",  "move-up",  "move-down"};
    return std::find(std::begin(kDirectionActions), std::end(kDirectionActions), action) !=
           std::end(kDirectionActions);
}

// The defaults with the chords on the direction actions whose key is in `dropped` left out.
std::vector<settings::ShortcutBinding> withoutDirectionKeys(std::initializer_list<std::string_view> dropped) {
    std::vector<settings::ShortcutBinding> result;
    for (const auto& binding : ShortcutCatalog::defaultBindings()) {
        if (!isDirectionAction(binding.action)) {
            result.push_back(binding);
            continue;
        }
        std::vector<std::string> kept;
        for (const auto& text : binding.chords()) {
            auto chord = keys::KeyChord::parsing(text);
            // The key is compared without its modifiers. From "ctrl+alt+h;ctrl+alt+left" on
            // focus-left, dropping the arrow names leaves "ctrl+alt+h" and dropping h, j, k, l
            // leaves "ctrl+alt+left". A chord that does not parse is left out as well.
            if (chord && std::find(dropped.begin(), dropped.end(), chord->key()) == dropped.end())
                kept.push_back(text);
        }
        result.push_back(settings::ShortcutBinding{binding.action, bindingKey(kept)});
    }
    return result;
}

const std::map<std::string, std::vector<std::string>, std::less<>>& voiceOverSafeTable() {
    // Built once, on the first call, and constant afterwards, so iterators from separate calls
    // belong to the same map and can be compared.
    static const std::map<std::string, std::vector<std::string>, std::less<>> table = [] {
        std::map<std::string, std::vector<std::string>, std::less<>> rows = {
            {"focus-left", {"alt+cmd+h", "alt+cmd+left"}},
            {"focus-down", {"alt+cmd+j", "alt+cmd+down"}},
            {"focus-up", {"alt+cmd+k", "alt+cmd+up"}},
            {"focus-right", {"alt+cmd+l", "alt+cmd+right"}},
            {"focus-first", {"alt+cmd+leftbracket"}},
            {"focus-last", {"alt+cmd+rightbracket"}},
            {"move-left", {"alt+cmd+shift+h", "alt+cmd+shift+left"}},
            {"move-right", {"alt+cmd+shift+l", "alt+cmd+shift+right"}},
            {"move-up", {"alt+cmd+shift+k", "alt+cmd+shift+up"}},
            {"move-down", {"alt+cmd+shift+j", "alt+cmd+shift+down"}},
            {"move-first", {"alt+cmd+shift+leftbracket"}},
            {"move-last", {"alt+cmd+shift+rightbracket"}},
            {"center", {"alt+cmd+c"}},
            {"resize-grow", {"alt+cmd+equal"}},
            {"resize-shrink", {"alt+cmd+minus"}},
            {"resize-taller", {"alt+cmd+shift+equal"}},
            {"resize-shorter", {"alt+cmd+shift+minus"}},
            {"cycle-width", {"alt+cmd+r"}},
            {"full-width", {"alt+cmd+f"}},
            {"equalize", {"alt+cmd+0"}},
            {"stack", {"alt+cmd+s"}},
            {"unstack", {"alt+cmd+u"}},
            {"toggle-tabs", {"alt+cmd+t"}},
            {"toggle-floating", {"alt+cmd+shift+f"}},
            {"next-display", {"alt+cmd+n"}},
            {"pause", {"alt+cmd+q"}},
        };
        // Adds focus-1 to focus-9, for example focus-3 with alt+cmd+3.
        for (int n = 1; n <= 9; ++n) rows["focus-" + std::to_string(n)] = {"alt+cmd+" + std::to_string(n)};
        return rows;
    }();
    return table;
}

std::vector<settings::ShortcutBinding> voiceOverSafeBindings() {
    std::vector<settings::ShortcutBinding> result;
    // The catalog drives the loop, not the table: a table row whose action is not in the catalog
    // has no effect, and a catalog action without a row, such as workspace-1, still gets a
    // binding, with the empty key.
    for (const auto& action : ShortcutCatalog::actionNames()) {
        std::vector<std::string> kept;
        auto row = voiceOverSafeTable().find(action);
        if (row != voiceOverSafeTable().end()) {
            for (const auto& text : row->second) {
                auto chord = keys::KeyChord::parsing(text);
                // Both sides are identities, so the order of modifiers in the table does not
                // matter. alt+cmd+h is Hide Others in the system list, so focus-left ends up with
                // alt+cmd+left alone.
                if (chord && !SystemShortcuts::known().contains(chord->identity())) kept.push_back(text);
            }
        }
        result.push_back(settings::ShortcutBinding{action, bindingKey(kept)});
    }
    return result;
}

}  // namespace

std::string_view title(ShortcutPreset preset) {
    switch (preset) {
        case ShortcutPreset::vimAndArrows: return "Vim keys and arrows";
        case ShortcutPreset::vim: return "Vim keys";
        case ShortcutPreset::arrows: return "Arrow keys";
        case ShortcutPreset::voiceOverSafe: return "Command\u2013Option (VoiceOver safe)";
    }
    // Reached only for a value outside the enumerators, for example one cast from an integer;
    // bindings() answers such a value with an empty list.
    return "";
}

std::vector<settings::ShortcutBinding> bindings(ShortcutPreset preset) {
    switch (preset) {
        case ShortcutPreset::vimAndArrows: return ShortcutCatalog::defaultBindings();
        // These words have to match the key names that KeyChord::key() returns, since the filter
        // compares them exactly.
        case ShortcutPreset::vim: return withoutDirectionKeys({"left", "right", "up", "down"});
        case ShortcutPreset::arrows: return withoutDirectionKeys({"h", "j", "k", "l"});
        case ShortcutPreset::voiceOverSafe: return voiceOverSafeBindings();
    }
    return {};
}

}  // namespace korvix_app::catalog
