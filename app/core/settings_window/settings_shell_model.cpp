/*
 * Decides what the settings window shows and selects, purely from the values passed in; nothing
 * here keeps state. shownSections and followSearch take the matches ready-made together with the
 * search text, because an empty match list alone cannot tell no search from one that found
 * nothing.
 */
#include "app/core/settings_window/settings_shell_model.h"

#include <algorithm>


namespace korvix_app::settings_window {

std::vector<SettingsSectionID> shownSections(const std::vector<SettingsSectionID>& list, std::string_view search,
                                             const std::vector<SettingsItem>& matches) {
    if (search.empty()) return list;
    std::vector<SettingsSectionID> shown;
    // Walking the list rather than the matches keeps the sidebar's order and adds a section once,
    // however many of its rows match.
    for (SettingsSectionID section : list)
        if (std::any_of(matches.begin(), matches.end(), [&](const SettingsItem& item) { return item.section == section; }))
            shown.push_back(section);
    return shown;
}

FollowedSearch followSearch(std::string_view search, const std::vector<SettingsItem>& matches,
                            SettingsSectionID selected) {
    // Also keeps front() below from being called on an empty vector.
    if (search.empty() || matches.empty()) return {selected, std::nullopt};
    auto inSection = std::find_if(matches.begin(), matches.end(),
                                  [&](const SettingsItem& item) { return item.section == selected; });
    // For "dock" with Shortcuts selected, no match lies in that section, so the target is the
    // first one, layout.move-dock, and the section changes to Layout.
    const SettingsItem& target = inSection != matches.end() ? *inSection : matches.front();
    return {target.section, target.id};
}

std::optional<SettingsSectionID> sidebarMove(const std::vector<SettingsSectionID>& visible,
                                             std::optional<SettingsSectionID> selection, SidebarMove move) {
    // Without rows there is no front() to fall back on, so even an unlisted selection is kept.
    if (visible.empty()) return selection;
    const auto at = selection ? std::find(visible.begin(), visible.end(), *selection) : visible.end();
    if (at == visible.end()) return visible.front();
    const auto index = std::size_t(at - visible.begin());
    switch (move) {
        // The index is unsigned, so the top row is caught before subtracting.
        case SidebarMove::up: return visible[index == 0 ? 0 : index - 1];
        // With three rows, index 2 gives min(3, 2) = 2 and stays on the last one.
        case SidebarMove::down: return visible[std::min(index + 1, visible.size() - 1)];
        case SidebarMove::left:
        case SidebarMove::right: return selection;
    }
    return selection;
}

std::string sidebarIdentifier(SettingsSectionID section) {
    switch (section) {
        case SettingsSectionID::general: return "settings.sidebar.general";
        case SettingsSectionID::layout: return "settings.sidebar.layout";
        case SettingsSectionID::shortcuts: return "settings.sidebar.shortcuts";
        case SettingsSectionID::apps: return "settings.sidebar.apps";
        case SettingsSectionID::profiles: return "settings.sidebar.profiles";
    }
    // Reached only by a value outside the enum. As the switch has no default, compilers can warn
    // about a section added without a case.
    return "settings.sidebar";
}

std::string_view sidebarSymbol(SettingsSectionID section) {
    switch (section) {
        case SettingsSectionID::general: return "gearshape";
        case SettingsSectionID::layout: return "rectangle.split.3x1";
        case SettingsSectionID::shortcuts: return "keyboard";
        case SettingsSectionID::apps: return "macwindow.on.rectangle";
        case SettingsSectionID::profiles: return "square.stack.3d.up";
    }
    return "gearshape";
}

}  // namespace korvix_app::settings_window
