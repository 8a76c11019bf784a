#pragma once
// What a profile's Dock and desk sections show and the edits they make on the
// settings document: whether the profile changes the Dock, or the windows and
// apps, with it; the icons of the header (the first six); the Dock's icon
// size and hiding choices; reordering the Dock's apps by dragging one onto
// another. Every edit finds the first profile with the id and changes
// nothing when there is none, or when it has no Dock (or desk) to edit.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/ids/uuid.h"
#include "app/core/settings/persisted_settings.h"

namespace korvix_app::profiles {

enum class SectionState : std::uint8_t { none, changes, off };

SectionState dockState(const settings::LayoutProfile& profile);
SectionState deskState(const settings::LayoutProfile& profile);
// "Leaves the Dock as it is", "Changes with this profile", "Saved, turned off".
std::string dockStateText(SectionState state);
// "Leaves your windows and apps as they are", ...
std::string deskStateText(SectionState state);
// The apps a header shows: the first six.
std::vector<std::string> headerApps(const std::vector<std::string>& apps);

// A picker's choice: its title and tag.
struct Choice {
    std::string title;
    int tag = 0;
    friend bool operator==(const Choice&, const Choice&) = default;
};
// Keep Current (0), Small (36), Medium (48), Large (64), and the stored size
// when it is none of these ("40 pt", tagged with the size).
std::vector<Choice> tileSizeChoices(const std::optional<std::int64_t>& tileSize);
int tileSizeTag(const std::optional<std::int64_t>& tileSize);
std::optional<std::int64_t> tileSizeOf(int tag);
// Keep Current (0), Hide automatically (1), Always show (2).
std::vector<Choice> autoHideChoices();
int autoHideTag(const std::optional<bool>& autoHide);
std::optional<bool> autoHideOf(int tag);

// The dragged app ends where the target was: after it when it came from
// above, before it when from below. Unknown or equal names change nothing.
void moveDockApp(std::vector<std::string>& apps, std::string_view dragged, std::string_view target);

// Changes the profile's Dock in place; whether there was one to change.
bool editProfileDock(settings::PersistedSettings& settings, const ids::Uuid& id,
                     const std::function<void(dock::ProfileDock&)>& edit);
// Switches the profile's desk on or off; whether there was one.
bool setDeskApplies(settings::PersistedSettings& settings, const ids::Uuid& id, bool applies);

}  // namespace korvix_app::profiles
