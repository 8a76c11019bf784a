#pragma once
// The settings window's rules apart from its views: which sidebar sections a
// search leaves, where following a search goes (the section and the row to
// highlight), where the sidebar's arrow keys move, and each section's row
// identifier and symbol.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/settings_index/settings_index.h"
#include "app/core/settings_index/settings_section_id.h"

namespace korvix_app::settings_window {

using settings_index::SettingsItem;
using settings_index::SettingsSectionID;

// The list unchanged for an empty search (a search of spaces is not empty);
// otherwise the sections of the list with at least one match, in list order.
std::vector<SettingsSectionID> shownSections(const std::vector<SettingsSectionID>& list, std::string_view search,
                                             const std::vector<SettingsItem>& matches);

struct FollowedSearch {
    SettingsSectionID section;
    std::optional<std::string> highlighted;
    friend bool operator==(const FollowedSearch&, const FollowedSearch&) = default;
};

// No highlight for an empty search or one without matches (the section
// stays); otherwise the first match in the selected section, else the first
// match, whose section becomes the selected one.
FollowedSearch followSearch(std::string_view search, const std::vector<SettingsItem>& matches,
                            SettingsSectionID selected);

enum class SidebarMove { up, down, left, right };

// Where an arrow key takes the sidebar's selection over the visible sections:
// any key selects the first when the selection is not listed; up and down
// move one row and stop at the ends; left and right do nothing.
std::optional<SettingsSectionID> sidebarMove(const std::vector<SettingsSectionID>& visible,
                                             std::optional<SettingsSectionID> selection, SidebarMove move);

// "settings.sidebar.general": the case name in lower case, in every language.
std::string sidebarIdentifier(SettingsSectionID section);
// The system symbol of the section's row.
std::string_view sidebarSymbol(SettingsSectionID section);

}  // namespace korvix_app::settings_window
