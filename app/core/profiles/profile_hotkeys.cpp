/*
 * Builds a map from chord identity to a readable label of whoever holds that chord. reserved()
 * passes each source through one local helper, which parses the chord text and records the owner.
 * Labels of shortcut bindings come from bindingOwner, which falls back to actionWords for actions
 * without a number.
 */
#include "app/core/profiles/profile_hotkeys.h"

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/text/text.h"

namespace korvix_app::profiles {

using localization::L;

namespace {

// "toggle-floating" → "Toggle Floating".
std::string actionWords(std::string_view action) {
    std::string words;
    bool wordStart = true;
    for (char c : action) {
        if (c == '-') {
            words += ' ';
            wordStart = true;
            continue;
        }
        // Only ASCII a to z is raised, so digits and UTF-8 bytes pass through: "move-2-left"
        // becomes "Move 2 Left".
        words += wordStart && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        wordStart = false;
    }
    return words;
}

std::string bindingOwner(std::string_view action) {
    if (auto n = catalog::ShortcutCatalog::jumpNumber(action)) {
        return localization::formatCount(L("Focus window %d"), *n);
    }
    if (auto workspace = catalog::ShortcutCatalog::workspaceNumber(action)) {
        const bool switching = workspace->kind == catalog::ShortcutCatalog::WorkspaceKind::switchTo;
        return localization::formatCount(L(switching ? "Switch to workspace %d" : "Move window to workspace %d"),
                                         workspace->number);
    }
    // The generated words are the localization key, so a change to actionWords also changes which
    // translations are found.
    return L(actionWords(action));
}

}  // namespace

ProfileHotkeys::Owners ProfileHotkeys::reserved(const std::vector<settings::ShortcutBinding>& shortcuts,
                                                std::string_view cheatSheet, std::string_view overview,
                                                std::string_view undo,
                                                const std::vector<settings::LayoutProfile>& profiles,
                                                const std::optional<ids::Uuid>& excluding) {
    Owners owners;
    auto own = [&](std::string_view text, std::string owner) {
        // Text that does not parse claims nothing. insert_or_assign lets a later call win, so the
        // order of the calls below is the precedence.
        if (auto chord = keys::KeyChord::parsing(text)) owners.insert_or_assign(chord->identity(), std::move(owner));
    };
    for (const auto& binding : shortcuts) {
        for (const std::string& chord : binding.chords()) own(chord, bindingOwner(binding.action));
    }
    own(cheatSheet, L("Shortcut cheat sheet"));
    own(overview, L("Strip Overview"));
    own(undo, L("Undo layout change"));
    for (const auto& profile : profiles) {
        // A profile's own hot key must not count as taken while that profile is the one excluded.
        if (excluding && profile.id == *excluding) continue;
        if (profile.hotkey) own(*profile.hotkey, text::composable(profile.displayName()));
    }
    return owners;
}

}  // namespace korvix_app::profiles
