/*
 * Holds a fixed table of macOS shortcuts and looks chords up in it. The table is written as
 * readable chord text, but each entry is stored under the identity of its parsed chord, so a
 * lookup has to use an identity as well; name() does this for its callers, while users of known()
 * must do it themselves.
 */
#include "app/core/catalog/system_shortcuts.h"

#include <utility>

namespace korvix_app::catalog {

const std::map<std::string, std::string, std::less<>>& SystemShortcuts::known() {
    // Filled once, on first use, then shared read-only by all callers.
    static const std::map<std::string, std::string, std::less<>> table = [] {
        const std::pair<const char*, const char*> rows[] = {
            {"cmd+alt+h", "Hide Others"},
            {"cmd+shift+3", "Screenshot"},
            {"cmd+alt+m", "Minimize All Windows"},
            {"cmd+shift+4", "Screenshot selection"},
            {"cmd+alt+d", "Show or hide the Dock"},
            {"cmd+shift+5", "Screenshot options"},
            {"cmd+alt+escape", "Force Quit"},
            {"ctrl+cmd+q", "Lock screen"},
            {"cmd+alt+space", "Finder search window"},
            {"ctrl+cmd+space", "Emoji and symbols"},
            {"cmd+h", "Hide application"},
            {"ctrl+cmd+f", "Full screen"},
            {"cmd+m", "Minimize window"},
            {"ctrl+left", "Move to the Space on the left"},
            {"cmd+q", "Quit application"},
            {"ctrl+right", "Move to the Space on the right"},
            {"cmd+w", "Close window"},
            {"ctrl+up", "Mission Control"},
            {"cmd+tab", "Switch application"},
            {"ctrl+down", "Application windows"},
            {"cmd+space", "Spotlight"},
            {"ctrl+alt+cmd+8", "Invert colors"},
            {"cmd+grave", "Switch window in application"},
            {"ctrl+cmd+d", "Look up word"},
        };
        std::map<std::string, std::string, std::less<>> map;
        // Parsing settles the modifier order: "cmd+alt+h" is stored under "alt+cmd+h". Text that
        // does not parse would be skipped silently, and a later row with the same identity would
        // replace the earlier name.
        for (const auto& [text, name] : rows)
            if (auto chord = keys::KeyChord::parsing(text)) map[chord->identity()] = name;
        // Nine more entries, ctrl+1 to ctrl+9, share one name and bring the 24 rows above to 33.
        for (int n = 1; n <= 9; ++n)
            if (auto chord = keys::KeyChord::parsing("ctrl+" + std::to_string(n)))
                map[chord->identity()] = "Switch to a Desktop";
        return map;
    }();
    return table;
}

std::optional<std::string> SystemShortcuts::name(const keys::KeyChord& chord) {
    // An exact match on identity: a chord with a sided modifier, such as lcmd+q, does not find the
    // entry for cmd+q.
    auto found = known().find(chord.identity());
    if (found == known().end()) return std::nullopt;
    return found->second;
}

}  // namespace korvix_app::catalog
