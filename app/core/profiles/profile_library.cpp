/*
 * Finds, names, renames and removes profiles in settings owned by the caller, and flattens one
 * profile into the values of a row. The edits work in memory and report whether anything changed;
 * saving is left to the caller. findProfile returns pointers into the given vector, so they hold
 * only until it is modified.
 */
#include "app/core/profiles/profile_library.h"

#include "app/core/keys/key_chord.h"
#include "app/core/localization/localizer.h"
#include "app/core/localization/safe_format.h"
#include "app/core/settings/profile_lookup.h"
#include "app/core/text/text.h"

namespace korvix_app::profiles {

using localization::L;

const settings::LayoutProfile* findProfile(const std::vector<settings::LayoutProfile>& profiles, const ids::Uuid& id) {
    for (const auto& profile : profiles)
        if (profile.id == id) return &profile;
    return nullptr;
}

const settings::LayoutProfile* findProfile(const std::vector<settings::LayoutProfile>& profiles, std::string_view id) {
    for (const auto& profile : profiles)
        if (profile.id.text() == id) return &profile;
    return nullptr;
}

std::string newProfileName(std::size_t count) {
    // A count of 0 gives "Profile 1". The sum is done in 64 bits.
    return localization::formatCount(L("Profile %d"), std::int64_t(count) + 1);
}

bool renameProfile(settings::PersistedSettings& settings, const ids::Uuid& id, std::string_view typed) {
    std::string name = text::trimmed(typed);
    if (name.empty() || text::graphemeCount(name) > 100) return false;
    for (auto& profile : settings.profiles) {
        if (profile.id != id) continue;
        // Compared with the name shown, not the stored one, so confirming an untouched name
        // returns before starter is cleared.
        if (name == profile.displayName()) return false;
        profile.name = std::move(name);
        profile.starter = false;
        return true;
    }
    return false;
}

bool removeProfile(settings::PersistedSettings& settings, const ids::Uuid& id) {
    // Duplicates of the id all go, whereas renameProfile stops at the first match.
    return std::erase_if(settings.profiles, [&](const settings::LayoutProfile& p) { return p.id == id; }) > 0;
}

ProfileRowModel ProfileRowModel::of(const settings::LayoutProfile& profile, const settings::AppConfiguration& current) {
    ProfileRowModel row;
    row.name = profile.displayName();
    row.summary = settings::ProfileSummary::line(profile);
    row.inUse = current.isApplied(profile);
    row.mode = profile.configuration.layoutMode;
    // Only a strip turns: a vertical grid or columns glyph stays as it is.
    row.turned = row.mode == settings::LayoutMode::strip && profile.configuration.axis == settings::LayoutAxis::vertical;
    if (profile.hotkey)
        if (const auto chord = keys::KeyChord::parsing(*profile.hotkey)) row.hotkey = chord->keycaps();
    // A Dock without apps gives no chip, and dockOn then keeps its default of true whatever the
    // Dock's own switch says.
    if (profile.dock && !profile.dock->apps.empty()) {
        row.dock = localization::LPlural("Dock \u00b7 %d apps", std::int64_t(profile.dock->apps.size()));
        row.dockOn = profile.dock->applies;
    }
    if (profile.desk && !profile.desk->isEmpty()) {
        row.desk = true;
        row.deskOn = profile.desk->applies;
    }
    // A hot key that does not parse still makes the row, empty.
    row.hasChips = profile.hotkey.has_value() || row.dock.has_value() || row.desk;
    return row;
}

}  // namespace korvix_app::profiles
