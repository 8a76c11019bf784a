/*
 * Each edit takes the list by value, changes that copy and returns it, so a caller has to store
 * the result. The key text of a binding is split with chords(), worked on chord by chord and
 * joined again with bindingKey, which also tidies keys of matching bindings that needed no other
 * change. Chords are compared by parsed identity, so two spellings of one chord count as the same.
 */
#include "app/core/catalog/shortcut_editing.h"

#include <set>
#include <string>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/keys/key_chord.h"

namespace korvix_app::catalog {

namespace {

// A chord's identity, or its text when it does not parse.
std::string editingIdentity(const std::string& text) {
    // The fallback to the text lets chords that do not parse take part in the comparison: a second
    // "junk" is a repeat of the first.
    auto chord = keys::KeyChord::parsing(text);
    return chord ? chord->identity() : text;
}

}  // namespace

std::vector<settings::ShortcutBinding> ShortcutEditing::setting(std::string_view chord, std::optional<int> index,
                                                                std::string_view action,
                                                                std::vector<settings::ShortcutBinding> bindings) {
    for (auto& binding : bindings) {
        if (binding.action != action) continue;
        auto chords = binding.chords();
        if (!index || *index < 0 || static_cast<std::size_t>(*index) >= chords.size())
            chords.emplace_back(chord);
        else
            chords[static_cast<std::size_t>(*index)] = std::string(chord);
        std::vector<std::string> kept;
        std::set<std::string> seen;
        // The identity is taken before the text is moved out; a kept chord retains its own
        // spelling.
        for (auto& text : chords)
            if (seen.insert(editingIdentity(text)).second) kept.push_back(std::move(text));
        binding.key = bindingKey(kept);
    }
    return bindings;
}

std::vector<settings::ShortcutBinding> ShortcutEditing::removing(int index, std::string_view action,
                                                                 std::vector<settings::ShortcutBinding> bindings) {
    for (auto& binding : bindings) {
        if (binding.action != action) continue;
        auto chords = binding.chords();
        if (index >= 0 && static_cast<std::size_t>(index) < chords.size()) chords.erase(chords.begin() + index);
        binding.key = bindingKey(chords);
    }
    return bindings;
}

std::vector<settings::ShortcutBinding> ShortcutEditing::completing(std::vector<settings::ShortcutBinding> bindings) {
    std::set<std::string, std::less<>> present;
    std::set<std::string> used;
    for (const auto& binding : bindings) {
        // An action stored with an empty key counts as present too, so its defaults do not come
        // back.
        present.insert(binding.action);
        for (const auto& text : binding.chords())
            if (auto chord = keys::KeyChord::parsing(text)) used.insert(chord->identity());
    }
    for (const auto& defaults : ShortcutCatalog::defaultBindings()) {
        if (present.contains(defaults.action)) continue;
        std::vector<std::string> kept;
        for (const auto& text : defaults.chords()) {
            auto chord = keys::KeyChord::parsing(text);
            // `used` holds the chords of the incoming list only, so this relies on the defaults
            // not clashing among themselves. With ctrl+alt+h already on center, focus-left gets
            // just ctrl+alt+left.
            if (chord && !used.contains(chord->identity())) kept.push_back(text);
        }
        bindings.push_back(settings::ShortcutBinding{defaults.action, bindingKey(kept)});
    }
    return bindings;
}

}  // namespace korvix_app::catalog
