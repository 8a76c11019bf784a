/*
 * Runs the window's rules on matches from the real index rather than made-up items, so these cases
 * also depend on the rows and keywords of the table. The search helper supplies the matches,
 * untranslated and in strip mode unless a test asks for another mode.
 */
#include "app/core/settings_window/settings_shell_model.h"

#include <gtest/gtest.h>

namespace korvix_app::settings_window {
namespace {

using S = SettingsSectionID;

std::string english(std::string_view key) { return std::string(key); }

std::vector<SettingsItem> search(std::string_view query, settings::LayoutMode mode = settings::LayoutMode::strip) {
    return settings_index::SettingsIndex::search(query, english, mode);
}

// The two lists share no section and together hold all five, so one search can be checked against
// both: "dock" leaves General and Layout here and Profiles in the other.
const std::vector<S> basics = {S::general, S::layout, S::shortcuts};
const std::vector<S> more = {S::apps, S::profiles};

TEST(SettingsShellModel, SearchNarrowsTheSidebarToSectionsWithHits) {
    EXPECT_EQ(shownSections(basics, "", {}), basics);
    EXPECT_EQ(shownSections(basics, "   ", search("   ")), std::vector<S>{}) << "spaces are a search that finds nothing";
    // The first hit in the index is a Layout row, yet General comes first, because the result
    // follows the list and not the matches.
    EXPECT_EQ(shownSections(basics, "dock", search("dock")), (std::vector<S>{S::general, S::layout}));
    EXPECT_EQ(shownSections(more, "dock", search("dock")), std::vector<S>{S::profiles});
    EXPECT_EQ(shownSections(basics, "zzz", search("zzz")), std::vector<S>{});
}

TEST(SettingsShellModel, FollowingASearchPrefersTheSelectedSection) {
    struct Case {
        std::string query;
        S selected;
        FollowedSearch expected;
    };
    const auto dock = search("dock");
    // The second case below calls front() on this result, so the test must stop here if it is
    // empty; an EXPECT would carry on.
    ASSERT_FALSE(dock.empty());
    const Case cases[] = {
        // The selected section has hits: it stays, its first hit lights up,
        // even though an earlier row of the index matches elsewhere.
        {"dock", S::profiles, {S::profiles, "profiles.auto"}},
        // No hit in the selected section: the first hit's section.
        {"dock", S::shortcuts, {dock.front().section, dock.front().id}},
        {"", S::layout, {S::layout, std::nullopt}},
        {"zzz", S::apps, {S::apps, std::nullopt}},
    };
    for (const Case& c : cases) EXPECT_EQ(followSearch(c.query, search(c.query), c.selected), c.expected) << c.query;
}

TEST(SettingsShellModel, OrientationInAFixedLayoutIsOnlyTheDisplaysRow) {
    const auto grid = search("orientation", settings::LayoutMode::grid);
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid.front().id, "displays.orientation");
    // The row left over belongs to Layout although its id starts with "displays": the first word
    // of an id does not tell its section.
    EXPECT_EQ(shownSections(basics, "orientation", grid), std::vector<S>{S::layout});
}

TEST(SettingsShellModel, SidebarArrowKeys) {
    const std::vector<S> visible = {S::general, S::layout, S::apps};
    struct Case {
        std::optional<S> from;
        SidebarMove move;
        std::optional<S> to;
    };
    // Both ends hold: up from index 0 and down from index 2 give the same section back.
    const Case cases[] = {
        {S::general, SidebarMove::up, S::general},   {S::general, SidebarMove::down, S::layout},
        {S::layout, SidebarMove::down, S::apps},     {S::apps, SidebarMove::down, S::apps},
        {S::layout, SidebarMove::left, S::layout},   {S::layout, SidebarMove::right, S::layout},
        // A selection the search hides: any key selects the first listed.
        {S::profiles, SidebarMove::left, S::general}, {S::profiles, SidebarMove::up, S::general},
        {std::nullopt, SidebarMove::down, S::general},
    };
    for (const Case& c : cases) EXPECT_EQ(sidebarMove(visible, c.from, c.move), c.to);
    // With an empty list the rule of selecting the first row has nothing to select, so the
    // selection comes back as it was.
    EXPECT_EQ(sidebarMove({}, S::layout, SidebarMove::down), S::layout) << "nothing listed: nothing moves";
}

TEST(SettingsShellModel, RowIdentifiersAreTheLowerCaseCaseNames) {
    EXPECT_EQ(sidebarIdentifier(S::general), "settings.sidebar.general");
    EXPECT_EQ(sidebarIdentifier(S::profiles), "settings.sidebar.profiles");
    EXPECT_EQ(sidebarSymbol(S::apps), "macwindow.on.rectangle");
}

}  // namespace
}  // namespace korvix_app::settings_window
