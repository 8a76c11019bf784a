#include "app/core/settings_index/settings_section_id.h"

#include <string>
#include <utility>

namespace korvix_app::settings_index {

std::optional<SettingsSectionID> settingsSectionFromLegacy(std::string_view text) {
    // ASCII lower-casing is enough: the names are ASCII, and the one other
    // character that lower-cases into ASCII (the Kelvin sign, to k) is in none.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    static constexpr std::pair<std::string_view, SettingsSectionID> kLegacyNames[] = {
        {"general", SettingsSectionID::general},     {"settings", SettingsSectionID::general},
        {"appearance", SettingsSectionID::general},  {"diagnostics", SettingsSectionID::general},
        {"layout", SettingsSectionID::layout},       {"displays", SettingsSectionID::layout},
        {"shortcuts", SettingsSectionID::shortcuts}, {"apps", SettingsSectionID::apps},
        {"rules", SettingsSectionID::apps},          {"profiles", SettingsSectionID::profiles},
    };
    for (const auto& [name, section] : kLegacyNames)
        if (name == lower) return section;
    return std::nullopt;
}

}  // namespace korvix_app::settings_index
