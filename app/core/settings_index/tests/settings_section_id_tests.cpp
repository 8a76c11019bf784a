/*
 * Checks the two ways from text to a section: the lookup of old pane names, which ignores letter
 * case, and the raw values of the enum, which must match exactly. The same text can pass one and
 * fail the other: "Rules" gives Apps in the first and nothing in the second.
 */
#include "app/core/settings_index/settings_section_id.h"

#include <gtest/gtest.h>

namespace korvix_app::settings_index {
namespace {

TEST(SettingsSectionID, LegacyPaneNamesInAnyLetterCase) {
    // The cases without a section show that the whole name must match: a trailing space, the
    // shortened "rule" and accented letters find nothing.
    const std::pair<const char*, std::optional<SettingsSectionID>> cases[] = {
        {"general", SettingsSectionID::general},  {"Settings", SettingsSectionID::general},
        {"APPEARANCE", SettingsSectionID::general}, {"diagnostics", SettingsSectionID::general},
        {"layout", SettingsSectionID::layout},    {"Displays", SettingsSectionID::layout},
        {"shortcuts", SettingsSectionID::shortcuts}, {"apps", SettingsSectionID::apps},
        {"Rules", SettingsSectionID::apps},       {"profiles", SettingsSectionID::profiles},
        {"", std::nullopt},                       {"general ", std::nullopt},
        {"tab", std::nullopt},                    {"rule", std::nullopt},
        {"g\xc3\xa9n\xc3\xa9ral", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(settingsSectionFromLegacy(text), expected) << text;
}

TEST(SettingsSectionID, RawValuesMatchExactly) {
    for (SettingsSectionID section : coding::allCases<SettingsSectionID>())
        EXPECT_EQ(coding::fromRawValue<SettingsSectionID>(coding::rawValue(section)), section);
    EXPECT_EQ(coding::rawValue(SettingsSectionID::apps), "Apps");
    EXPECT_FALSE(coding::fromRawValue<SettingsSectionID>("apps"));
    EXPECT_FALSE(coding::fromRawValue<SettingsSectionID>("Rules"));
}

}  // namespace
}  // namespace korvix_app::settings_index
