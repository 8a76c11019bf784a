/*
 * Checks the settings table and the search over it: unique ids, section counts, word matching, the
 * layout mode filter and localised text. Most cases go through idsFor, which keeps just the ids of
 * a search, so an expectation pins both the hits and their table order. The expected lists name
 * real rows, so adding, moving or rewording a row can require changes here.
 */
#include "app/core/settings_index/settings_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "app/core/text/text.h"

namespace korvix_app::settings_index {
namespace {

using settings::LayoutMode;

std::string english(std::string_view key) { return std::string(key); }

// Defaults to the strip, the mode that hides no row, and to a localiser that returns its key, so a
// test names just what it varies.
std::vector<std::string> idsFor(std::string_view query, LayoutMode mode = LayoutMode::strip,
                                const catalog::Localize& localize = english) {
    std::vector<std::string> ids;
    for (const auto& item : SettingsIndex::search(query, localize, mode)) ids.push_back(item.id);
    return ids;
}

TEST(SettingsIndex, TableOfFiftyTwoUniqueRows) {
    const auto& items = SettingsIndex::items();
    ASSERT_EQ(items.size(), 52u);
    std::map<SettingsSectionID, int> perSection;
    std::set<std::string> ids;
    for (const auto& item : items) {
        ++perSection[item.section];
        // insert reports false for an id already in the set, so a duplicate fails here under its
        // own name.
        EXPECT_TRUE(ids.insert(item.id).second) << item.id;
        EXPECT_EQ(item.keywords, text::lowercased(item.keywords)) << item.id;
    }
    // The counts add up to the table: 15 + 24 + 5 + 1 + 7 = 52. Comparing whole maps also fails
    // when a section has lost its last row.
    EXPECT_EQ(perSection, (std::map<SettingsSectionID, int>{{SettingsSectionID::general, 15},
                                                            {SettingsSectionID::layout, 24},
                                                            {SettingsSectionID::shortcuts, 5},
                                                            {SettingsSectionID::apps, 1},
                                                            {SettingsSectionID::profiles, 7}}));
    // A strip-only id without a row would hide nothing, so renaming a row means renaming it in
    // that set too.
    for (const auto& id : SettingsIndex::scrollOnly()) EXPECT_TRUE(ids.contains(id)) << id;
}

TEST(SettingsIndex, EveryWordMustOccurSomewhereInTheRow) {
    struct Case {
        std::string query;
        std::vector<std::string> expected;
    };
    // Words are looked for one by one, so both orders of "three finger" give the same rows.
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"GAP", {"layout.gap"}},
        {"dock", {"layout.move-dock", "profiles.auto", "profiles.dock", "profiles.dock-restore", "appearance.dock"}},
        {"three finger", {"layout.gestures", "layout.gesture-fingers"}},
        {"finger three", {"layout.gestures", "layout.gesture-fingers"}},
        {"orientation", {"layout.orientation", "displays.orientation"}},
        {"zzz", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(idsFor(c.query), c.expected) << "'" << c.query << "'";

    // The section name is part of every row: "layout" finds the whole Layout
    // section, and the Shortcuts row titled "Undo layout change".
    const auto layout = idsFor("layout");
    // The 24 rows of Layout plus the one in Shortcuts.
    EXPECT_EQ(layout.size(), 25u);
    EXPECT_NE(std::find(layout.begin(), layout.end(), "shortcuts.undo"), layout.end());
    EXPECT_EQ(SettingsIndex::sections("layout", english, LayoutMode::strip),
              (std::set<SettingsSectionID>{SettingsSectionID::layout, SettingsSectionID::shortcuts}));
    EXPECT_TRUE(SettingsIndex::sections(" ", english, LayoutMode::strip).empty());
}

TEST(SettingsIndex, StripOnlySettingsHideInTheFixedLayouts) {
    EXPECT_EQ(idsFor("orientation", LayoutMode::grid), (std::vector<std::string>{"displays.orientation"}));
    EXPECT_EQ(idsFor("orientation", LayoutMode::columns), (std::vector<std::string>{"displays.orientation"}));
    // The next line finds a row for the same word, so it is the mode that empties this result.
    EXPECT_TRUE(idsFor("centre", LayoutMode::grid).empty());
    EXPECT_EQ(idsFor("centre"), (std::vector<std::string>{"layout.center-mode"}));
}

TEST(SettingsIndex, LocalisedAndEnglishTextsAreBothSearched) {
    const std::map<std::string, std::string, std::less<>> german = {{"Window gap", "Fensterabstand"},
                                                                    {"Layout", "Anordnung"}};
    const catalog::Localize localize = [&](std::string_view key) {
        auto found = german.find(key);
        return found == german.end() ? std::string(key) : found->second;
    };
    EXPECT_EQ(idsFor("FENSTERABSTAND", LayoutMode::strip, localize), (std::vector<std::string>{"layout.gap"}));
    EXPECT_EQ(idsFor("gap", LayoutMode::strip, localize), (std::vector<std::string>{"layout.gap"}));
    // The first word is found in the translated section name, the second in the English text: a
    // query may mix the two.
    EXPECT_EQ(idsFor("anordnung gap", LayoutMode::strip, localize), (std::vector<std::string>{"layout.gap"}));
    // No folding beyond letter case: diacritics must be typed.
    const std::map<std::string, std::string, std::less<>> french = {{"Window gap", "\u00c9cart"}};
    const catalog::Localize fr = [&](std::string_view key) {
        auto found = french.find(key);
        return found == french.end() ? std::string(key) : found->second;
    };
    // The title has a capital letter and the query a small one, so ignoring case has to reach
    // beyond ASCII.
    EXPECT_EQ(idsFor("\u00e9cart", LayoutMode::strip, fr), (std::vector<std::string>{"layout.gap"}));
    EXPECT_TRUE(idsFor("ecart", LayoutMode::strip, fr).empty());
}

}  // namespace
}  // namespace korvix_app::settings_index
