#pragma once
// The searchable index of every setting the settings panes show. An item's id
// is also the anchor of its control in the pane (its scroll target and
// accessibility identifier), so the index and the panes use the same ids.

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/catalog/localize.h"
#include "app/core/settings/configuration_types.h"
#include "app/core/settings_index/settings_section_id.h"

namespace korvix_app::settings_index {

struct SettingsItem {
    std::string id;  // an area word, a dot and a name: "layout.gap"
    SettingsSectionID section;
    std::string title;     // English; also its localisation key
    std::string keywords;  // lower-case English words, not localised
    friend bool operator==(const SettingsItem&, const SettingsItem&) = default;
};

class SettingsIndex {
public:
    SettingsIndex() = delete;

    // The 52 rows, in the order search results and jumps follow.
    static const std::vector<SettingsItem>& items();
    // Settings that apply only to the scrolling strip.
    static const std::set<std::string, std::less<>>& scrollOnly();

    // The items, in table order, whose title (localised and English), section
    // name (localised and English) and keywords contain every word of the
    // query, ignoring letter case. A blank query finds nothing; strip-only
    // settings are left out unless the layout mode is the strip.
    static std::vector<SettingsItem> search(std::string_view query, const catalog::Localize& localize,
                                            settings::LayoutMode layoutMode);
    // The sections of those items.
    static std::set<SettingsSectionID> sections(std::string_view query, const catalog::Localize& localize,
                                                settings::LayoutMode layoutMode);
};

}  // namespace korvix_app::settings_index
