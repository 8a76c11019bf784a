// The application's own hot keys (cheat sheet, strip overview, undo of the
// last layout change) as the Shortcuts pane records them.

#include "app/core/catalog/hotkey_plan.h"
#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/profiles/profile_hotkeys.h"
#include "app/core/store/app_store.h"

namespace korvix_app::store {

using localization::L;

std::optional<std::string> AppStore::setAppHotkey(std::string settings::PersistedSettings::*slot,
                                                  std::string_view text) {
    const auto chord = keys::KeyChord::parsing(text);
    if (!chord) return L("That shortcut is not supported.");
    // The slot being set counts as empty: a hot key never collides with its own old value.
    const auto held = [&](std::string settings::PersistedSettings::*other) -> std::string_view {
        return other == slot ? std::string_view() : std::string_view(settings_.*other);
    };
    using Settings = settings::PersistedSettings;
    const auto owners = profiles::ProfileHotkeys::reserved(
        settings_.configuration.shortcuts, held(&Settings::cheatSheetHotkey), held(&Settings::overviewHotkey),
        held(&Settings::undoHotkey), settings_.profiles, std::nullopt);
    if (auto owner = owners.find(chord->identity()); owner != owners.end())
        return localization::formatText(L("Already used by %@."), owner->second);
    const std::string previous = settings_.*slot;
    updateSettings([&](settings::PersistedSettings& s) { s.*slot = chord->serialized(); });
    // A hot key the system would not take is not kept as if it worked: the
    // previous one comes back (and is registered again).
    const std::string_view id = slot == &Settings::cheatSheetHotkey ? catalog::HotkeyPlan::cheatSheetID
                                : slot == &Settings::overviewHotkey ? catalog::HotkeyPlan::overviewID
                                                                    : catalog::HotkeyPlan::undoID;
    if (hotkeyFailures_.contains(std::string(id))) {
        updateSettings([&](settings::PersistedSettings& s) { s.*slot = previous; });
        return L("macOS did not let Korvix use that shortcut. Try another one.");
    }
    return std::nullopt;
}

std::optional<std::string> AppStore::setCheatSheetHotkey(std::string_view text) {
    return setAppHotkey(&settings::PersistedSettings::cheatSheetHotkey, text);
}

std::optional<std::string> AppStore::setOverviewHotkey(std::string_view text) {
    auto refused = setAppHotkey(&settings::PersistedSettings::overviewHotkey, text);
    if (!refused) refreshOverviewClash();
    return refused;
}

std::optional<std::string> AppStore::setUndoHotkey(std::string_view text) {
    return setAppHotkey(&settings::PersistedSettings::undoHotkey, text);
}

}  // namespace korvix_app::store
