/*
 * Checks how a typed id or name becomes a selector, how that selector picks a profile from a list,
 * and how a profile is summed up in one line. The selector does the checking and trimming and
 * comes back empty for bad input, so the lookup tests dereference it at once and must pass it
 * well-formed text. The lookup answers with a kind and, when that is found, the profile. One test
 * changes the environment of the shared localizer and has to reset it before it ends.
 */
#include "app/core/settings/profile_lookup.h"

#include <gtest/gtest.h>

#include "app/core/localization/localizer.h"
#include "base/testing/scratch_folder.h"

namespace korvix_app::settings {
namespace {

using Kind = ProfileLookup::Result::Kind;

// Each call draws a new random id, so two profiles given the same name still differ by id, which
// the lookup by id relies on.
LayoutProfile profileNamed(std::string name, bool starter = false) {
    return LayoutProfile::make(ids::Uuid::random(), std::move(name), AppConfiguration(), std::nullopt, std::nullopt,
                               starter);
}

TEST(ProfileSelector, ExactlyOneOfIdAndNameWellFormed) {
    const std::string id = "e621e1f8-c36c-495a-93fc-0c247a3e6e5f";
    // Giving both is refused even though each would be accepted alone.
    EXPECT_FALSE(ProfileSelector::make(id, "Work"));
    EXPECT_FALSE(ProfileSelector::make(std::nullopt, std::nullopt));
    auto byId = ProfileSelector::make(id, std::nullopt);
    ASSERT_TRUE(byId && byId->id());
    EXPECT_EQ(byId->id()->text(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // An id is not trimmed, while a name is, as the next block shows.
    EXPECT_FALSE(ProfileSelector::make(" " + id, std::nullopt));
    EXPECT_FALSE(ProfileSelector::make("work", std::nullopt));

    auto byName = ProfileSelector::make(std::nullopt, "  Work \n");
    ASSERT_TRUE(byName && byName->name());
    EXPECT_EQ(*byName->name(), "Work");
    // The limit of 100 characters counts after trimming: 102 with the two spaces passes, 101
    // letters do not.
    std::string hundred(100, 'w');
    EXPECT_TRUE(ProfileSelector::make(std::nullopt, " " + hundred + " "));
    // Blank text trims down to nothing and is refused; control characters inside a name are
    // refused, not removed.
    for (const std::string& bad : {std::string(" \t\n "), hundred + "w", std::string("Deep\twork"),
                                   std::string("Deep\u0085work"), std::string("")}) {
        EXPECT_FALSE(ProfileSelector::make(std::nullopt, bad)) << bad;
    }
}

// "focus" equals one name exactly and finds index 1, though "Focus" would match it once folded.
// "FOCUS" equals neither, so the folded comparison decides, and it hits both.
TEST(ProfileLookup, ExactMatchesWinOverFoldedOnes) {
    struct Case {
        std::vector<std::string> names;
        std::string wanted;
        Kind kind;
        std::size_t index = 0;  // of the profile found
    };
    const std::vector<Case> cases = {
        {{"Focus", "focus"}, "focus", Kind::found, 1},
        {{"Focus", "focus"}, "FOCUS", Kind::ambiguous},
        {{"Caf\u00e9", "Cafe"}, "Cafe", Kind::found, 1},
        {{"Caf\u00e9", "Cafe"}, "CAFE", Kind::ambiguous},
        {{"Caf\u00e9"}, "cafe", Kind::found, 0},
        {{"Cafe\u0301"}, "Caf\u00e9", Kind::found, 0},            // canonically equal: the exact pass
        {{"\uff37\uff4f\uff52\uff4b"}, "work", Kind::found, 0},  // fullwidth folds to narrow
        {{"Work", "Work"}, "Work", Kind::ambiguous},
        {{"Work"}, " Work ", Kind::found, 0},
        {{"Work"}, "Play", Kind::notFound},
        {{}, "Work", Kind::notFound},
    };
    for (const Case& c : cases) {
        std::vector<LayoutProfile> profiles;
        for (const std::string& name : c.names) profiles.push_back(profileNamed(name));
        auto result = ProfileLookup::find(*ProfileSelector::make(std::nullopt, c.wanted), profiles);
        EXPECT_EQ(result.kind, c.kind) << c.wanted;
        // The index means something only for found; the last case has no profiles at all, so
        // indexing there would read past the end.
        if (c.kind == Kind::found) {
            EXPECT_EQ(result.profile, profiles[c.index]) << c.wanted;
        }
    }
}

TEST(ProfileLookup, ByIdAndByLocalisedStarterNames) {
    korvix::testing::ScratchFolder resources;
    std::filesystem::create_directories(resources.path() / "fr.lproj");
    korvix::testing::put_file(resources.path() / "fr.lproj" / "Localizable.json", R"({"Writing": "Écriture"})");
    // From here on the starter's name is translated from the scratch folder, with French as the
    // language.
    localization::Localizer::shared().setEnvironment(
        {nullptr, [] { return std::vector<std::string>{"fr"}; }, resources.path()});

    const std::vector<LayoutProfile> profiles = {profileNamed("Writing", true), profileNamed("Work"),
                                                 profileNamed("Work")};
    // The stored name comes first, then the translated one.
    EXPECT_EQ(ProfileLookup::names(profiles[0]), (std::vector<std::string>{"Writing", "Écriture"}));
    EXPECT_EQ(ProfileLookup::find(*ProfileSelector::make(std::nullopt, "Écriture"), profiles).profile, profiles[0]);
    EXPECT_EQ(ProfileLookup::find(*ProfileSelector::make(std::nullopt, "ecriture"), profiles).profile, profiles[0]);
    EXPECT_EQ(ProfileLookup::find(*ProfileSelector::make(std::nullopt, "Writing"), profiles).profile, profiles[0]);
    // A user profile named like a starter answers only to that name.
    const LayoutProfile mine = profileNamed("Writing", false);
    EXPECT_EQ(ProfileLookup::names(mine), (std::vector<std::string>{"Writing"}));

    EXPECT_EQ(ProfileLookup::find(*ProfileSelector::make(std::nullopt, "Work"), profiles).kind, Kind::ambiguous);
    // Two profiles are called "Work"; the id reaches the second, which the name cannot single out.
    const std::string id = profiles[2].id.text();
    EXPECT_EQ(ProfileLookup::find(*ProfileSelector::make(id, std::nullopt), profiles).profile, profiles[2]);
    EXPECT_EQ(ProfileLookup::find(*ProfileSelector::make(ids::Uuid::random().text(), std::nullopt), profiles).kind,
              Kind::notFound);
    // The checks above are all EXPECT, which carry on after a failure, so this reset is still
    // reached and later tests do not see the French names.
    localization::Localizer::shared().setEnvironment({});
}

TEST(ProfileSummary, AxisGapAndRules) {
    // Depends on the order of the starters: the fourth has to be the vertical one with a gap of
    // 12.
    LayoutProfile portrait = LayoutProfile::starters()[3];
    // The gap stands between U+2066 and U+2069, which keep its direction apart from the text
    // around it. The escape takes four hex digits, so the 12 after it is the number.
    EXPECT_EQ(ProfileSummary::line(portrait), "Vertical \u00b7 \u206612 pt\u2069");
    LayoutProfile ruled = profileNamed("Ruled");
    // The fraction is cut off, not rounded: 12.9 shows as 12.
    ruled.configuration.gap = 12.9;
    WindowRule rule;
    rule.bundleIdentifier = "a";
    ruled.configuration.rules.assign(3, rule);
    EXPECT_EQ(ProfileSummary::line(ruled), "Horizontal \u00b7 \u206612 pt\u2069 \u00b7 3 rules");
    ruled.configuration.gap = std::numeric_limits<double>::quiet_NaN();
    ruled.configuration.rules.clear();
    EXPECT_EQ(ProfileSummary::line(ruled), "Horizontal \u00b7 \u20660 pt\u2069");
    // Far beyond any integer type; the test asks only for some text, not for a particular number.
    ruled.configuration.gap = 1e300;
    EXPECT_FALSE(ProfileSummary::line(ruled).empty());
}

}  // namespace
}  // namespace korvix_app::settings
