#pragma once
// The Profiles pane's edits of the library, on the settings document: the
// name a new profile gets, renaming from the editor, deleting, and what a
// row shows of a profile (whether it is in use, its glyph, its chips).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/persisted_settings.h"

namespace korvix_app::profiles {

// The first profile with the id (or its text, as lists name their rows); none
// when no profile has it.
const settings::LayoutProfile* findProfile(const std::vector<settings::LayoutProfile>& profiles, const ids::Uuid& id);
const settings::LayoutProfile* findProfile(const std::vector<settings::LayoutProfile>& profiles, std::string_view id);

// "Profile <count + 1>", whatever names exist already.
std::string newProfileName(std::size_t count);

// The editor's name: trimmed, 1 to 100 characters as a person counts them;
// the display name unchanged changes nothing (a built-in profile stays
// built-in); any other name is stored as typed and no longer looked up.
// Whether the library changed.
bool renameProfile(settings::PersistedSettings& settings, const ids::Uuid& id, std::string_view typed);

// Removes every profile with the id; whether one went.
bool removeProfile(settings::PersistedSettings& settings, const ids::Uuid& id);

// What a library row shows of a profile.
struct ProfileRowModel {
    std::string name;     // the display name
    std::string summary;  // direction, gap, rules
    bool inUse = false;   // applying it would change nothing
    settings::LayoutMode mode = settings::LayoutMode::strip;
    bool turned = false;  // a strip that runs vertically: the glyph turns
    bool hasChips = false;
    std::optional<std::vector<std::string>> hotkey;  // key caps, when the hot key parses
    std::optional<std::string> dock;                 // "Dock · 3 apps", when it lists apps
    bool dockOn = true;
    bool desk = false;
    bool deskOn = true;

    friend bool operator==(const ProfileRowModel&, const ProfileRowModel&) = default;
    static ProfileRowModel of(const settings::LayoutProfile& profile, const settings::AppConfiguration& current);
};

}  // namespace korvix_app::profiles
