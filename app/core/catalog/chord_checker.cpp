/*
 * Finds clashes between key chords by comparing their parsed identities rather than their texts,
 * so two spellings with the same identity count as one chord. ChordChecker::warnings tests one
 * candidate chord against the bindings, the reserved keys, the system's names and the modifier
 * pair; duplicates looks for clashes among the bindings themselves.
 */
#include "app/core/catalog/chord_checker.h"

#include <algorithm>

#include "app/core/catalog/system_shortcuts.h"

namespace korvix_app::catalog {

std::vector<ChordWarning> ChordChecker::warnings(const keys::KeyChord& chord, std::string_view action,
                                                 const std::vector<settings::ShortcutBinding>& bindings,
                                                 const std::map<std::string, std::string, std::less<>>& reserved) {
    std::vector<ChordWarning> found;
    const std::string identity = chord.identity();
    for (const auto& binding : bindings) {
        // The action's own chords are no conflict, so saving it again unchanged raises no
        // duplicate.
        if (binding.action == action) continue;
        for (const auto& text : binding.chords()) {
            auto other = keys::KeyChord::parsing(text);
            // A binding text that does not parse is passed over without a warning.
            if (other && other->identity() == identity) {
                found.push_back({ChordWarning::Duplicate{binding.action}});
                // One warning per binding is enough, even if it holds the chord twice.
                break;
            }
        }
    }
    if (auto owner = reserved.find(identity); owner != reserved.end())
        found.push_back({ChordWarning::Reserved{owner->second}});
    if (auto name = SystemShortcuts::name(chord)) found.push_back({ChordWarning::System{*name}});
    const auto& modifiers = chord.modifiers();
    auto holds = [&](std::string_view m) { return std::find(modifiers.begin(), modifiers.end(), m) != modifiers.end(); };
    if (holds("ctrl") && holds("alt")) found.push_back({ChordWarning::VoiceOver{}});
    return found;
}

std::map<std::string, std::vector<std::string>> ChordChecker::duplicates(
    const std::vector<settings::ShortcutBinding>& bindings) {
    std::map<std::string, std::vector<std::string>> byIdentity;
    for (const auto& binding : bindings)
        for (const auto& text : binding.chords())
            if (auto chord = keys::KeyChord::parsing(text)) byIdentity[chord->identity()].push_back(binding.action);
    // Identities with a single entry were needed while collecting but are no clash.
    std::erase_if(byIdentity, [](const auto& entry) { return entry.second.size() < 2; });
    return byIdentity;
}

}  // namespace korvix_app::catalog
