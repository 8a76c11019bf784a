/*
 * Tests what a layout profile holds and how it travels through JSON. The starters are built afresh
 * on each call, make() wraps a configuration in its portable form, and encode() and decode() carry
 * a profile to text and back. Decoding also fills in a missing id and works out a missing starter
 * flag from the name. That flag decides whether displayName() looks for a translation.
 */
#include "app/core/settings/layout_profile.h"

#include <gtest/gtest.h>

#include "app/core/localization/localizer.h"
#include "base/testing/scratch_folder.h"
#include "base/json/writer.h"

namespace korvix_app::settings {
namespace {

// Passes on a parse error as it is, so a caller sees one kind of failure whether the text or the
// profile in it is wrong.
coding::Decoded<LayoutProfile> readProfile(std::string_view text) {
    auto document = coding::parseDocument(text);
    if (!document) return korvix::fail(std::move(document).error());
    return LayoutProfile::decode(*document);
}

TEST(LayoutProfile, StartersAreFreshEachTimeAndDifferOnlyInTheirChange) {
    const auto first = LayoutProfile::starters();
    const auto second = LayoutProfile::starters();
    ASSERT_EQ(first.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NE(first[i].id, second[i].id);
        LayoutProfile same = second[i];
        // The id is the one part allowed to differ between two calls; with it levelled, the whole
        // profiles must be equal.
        same.id = first[i].id;
        EXPECT_EQ(same, first[i]);
        EXPECT_EQ(first[i].name, LayoutProfile::starterNames[i]);
        EXPECT_TRUE(first[i].starter);
        EXPECT_FALSE(first[i].hotkey || first[i].arrangement || first[i].dock || first[i].desk);
    }
    EXPECT_EQ(first[0].configuration.gap, 10);
    EXPECT_EQ(first[1].configuration.gap, 24);
    EXPECT_EQ(first[2].configuration.gap, 14);
    EXPECT_EQ(first[3].configuration.gap, 12);
    EXPECT_EQ(first[3].configuration.axis, LayoutAxis::vertical);
    EXPECT_EQ(first[0].configuration.axis, LayoutAxis::horizontal);
}

TEST(LayoutProfile, ReadingFillsTheIdAndTheStarterFlagAndKeepsItPortable) {
    // There is no "id" and no "starter" here, so decoding has to supply both. The display maps and
    // the rule's "displayId" are there to be stripped.
    const std::string text = R"({"name": "Portrait", "configuration": {"displayAxes": {"1": "vertical"},
        "enabledDisplays": {"2": false}, "displayLayouts": {"1": {"mode": "grid", "slots": 2}},
        "rules": [{"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "bundleIdentifier": "a", "floating": false,
                   "preferredWidth": 0.5, "displayId": 3}]}})";
    auto a = readProfile(text);
    auto b = readProfile(text);
    ASSERT_TRUE(a && b);
    // The same text read twice gives two ids, so a missing id is made up at random and not derived
    // from the content.
    EXPECT_NE(a->id, b->id);
    EXPECT_TRUE(a->starter);
    EXPECT_EQ(a->configuration, a->configuration.portable());
    EXPECT_FALSE(a->configuration.rules[0].displayId);

    // The name must match a starter's exactly: another case or a trailing space is enough to make
    // it an ordinary profile.
    for (std::string_view name : {"portrait", "Portrait ", "Mine"}) {
        auto other = readProfile(R"({"name": ")" + std::string(name) + R"(", "configuration": {}})");
        EXPECT_FALSE(other->starter) << name;
    }
    // "Coding" is a starter's name, but a flag that is written down wins over the name.
    auto explicitFalse = readProfile(R"({"name": "Coding", "configuration": {}, "starter": false})");
    EXPECT_FALSE(explicitFalse->starter);

    // Name and configuration are required and null does not stand in for one. A malformed id, dock
    // or desk fails the whole profile instead of being dropped.
    for (std::string_view bad : {R"({"configuration": {}})", R"({"name": "x"})", R"({"name": "x", "configuration": null})",
                                 R"({"name": 5, "configuration": {}})", R"({"name": "x", "configuration": {}, "id": "nope"})",
                                 R"({"name": "x", "configuration": {}, "dock": {"apps": "a"}})",
                                 R"({"name": "x", "configuration": {}, "desk": {"displays": [{}]}})"}) {
        EXPECT_FALSE(readProfile(bad)) << bad;
    }
}

TEST(LayoutProfile, MakeStoresThePortableConfiguration) {
    AppConfiguration c;
    c.workspaceAxes["1:2"] = LayoutAxis::vertical;
    const LayoutProfile profile = LayoutProfile::make(ids::Uuid::random(), "Mine", c);
    EXPECT_TRUE(profile.configuration.workspaceAxes.empty());
}

TEST(LayoutProfile, WritingLeavesOutWhatIsAbsent) {
    const LayoutProfile profile = LayoutProfile::make(*ids::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"),
                                                      "Mine", AppConfiguration());
    const auto object = profile.encode().as_object();
    std::vector<std::string> keys;
    for (const auto& member : object) keys.push_back(member.first);
    // The starter flag is written even when false, because a reader would otherwise work it out
    // from the name. The absent hot key, arrangement, dock and desk leave no key at all.
    EXPECT_EQ(keys, (std::vector<std::string>{"configuration", "id", "name", "starter"}));

    LayoutProfile full = profile;
    full.hotkey = "ctrl+alt+1";
    full.arrangement = "1:1512x982";
    full.dock = dock::ProfileDock{{"com.apple.Safari"}, 48, true, true};
    full.desk = desks::WorkDesk{{desks::DeskDisplay{{desks::DeskColumn{desks::DeskLayout::tabs, 0.5,
                                                                        {{"com.a", "A", "Inbox"}}}}}},
                                {"com.a"}, {}, true, true};
    // Goes through real text and not just the JSON value, so number and string formatting are
    // covered too.
    auto back = readProfile(korvix::json::to_compact(full.encode()));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, full);
}

TEST(LayoutProfile, OnlyStartersShowTheirNameLocalised) {
    korvix::testing::ScratchFolder resources;
    std::filesystem::create_directories(resources.path() / "de.lproj");
    // "Mine" has a translation on purpose: when it stays "Mine" below, the cause is the starter
    // flag and not a missing entry.
    korvix::testing::put_file(resources.path() / "de.lproj" / "Localizable.json",
                              R"({"Coding": "Programmieren", "Mine": "Meins"})");
    // The localizer is shared by the whole process, so this setting reaches beyond the test until
    // it is put back at the end.
    localization::Localizer::shared().setEnvironment(
        {nullptr, [] { return std::vector<std::string>{"de"}; }, resources.path()});
    LayoutProfile coding = LayoutProfile::starters()[0];
    EXPECT_EQ(coding.displayName(), "Programmieren");
    coding.starter = false;
    EXPECT_EQ(coding.displayName(), "Coding");
    LayoutProfile mine = LayoutProfile::make(ids::Uuid::random(), "Mine", AppConfiguration());
    EXPECT_EQ(mine.displayName(), "Mine");
    // Puts the shared localizer back before the scratch folder goes away. The checks above are
    // EXPECTs, which do not leave the test, so a failed one still gets here.
    localization::Localizer::shared().setEnvironment({});
}

}  // namespace
}  // namespace korvix_app::settings
