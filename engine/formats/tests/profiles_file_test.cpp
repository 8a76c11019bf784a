/*
 * Checks how lists of stored profiles are turned into JSON and back, and how ProfilesFile loads
 * and saves such a list on disk. The text tests call the reader and the writer directly, while the
 * file tests work in a scratch folder. There, load comes before save, because what load found
 * decides whether the old file must first be set aside. A missing or unreadable file yields the
 * built-in profiles, but a readable empty list stays empty.
 */
#include "engine/formats/profiles_file.h"

#include <gtest/gtest.h>

#include "engine/core/config_json.h"
#include "base/json/value.h"
#include "engine/formats/tests/scratch_folder.h"

namespace korvix_engine::formats {
namespace {

using core::Config;
using testing::file_text;
using testing::put_file;
using testing::ScratchFolder;

// Builds a profile whose configuration differs from the default only in its gap. Both flags
// default to true here, unlike in the reader, where an omitted flag can become false.
StoredProfile profile(std::string id, std::string name, std::uint16_t gap, bool full = true, bool layouts = true) {
    StoredProfile stored{.id = std::move(id), .name = std::move(name), .full = full, .layouts = layouts};
    stored.config.gap = gap;
    return stored;
}

TEST(ProfilesFile, PathReplacesTheLastExtension) {
    // Only the last extension is replaced, so "a.b.json" keeps its ".b"; a name without an
    // extension just gets the new ending.
    EXPECT_EQ(profiles_path_for("/k/engine-config.json"), "/k/engine-config.profiles.json");
    EXPECT_EQ(profiles_path_for("/k/a.b.json"), "/k/a.b.profiles.json");
    EXPECT_EQ(profiles_path_for("/k/config"), "/k/config.profiles.json");
}

TEST(ProfilesFile, ReadsTheListOrRefusesItWhole) {
    struct Case {
        std::string text;
        std::string outcome;  // "ok" or the message
    };
    // A profile may be an object or an array in the order id, name, config, full, layouts, where
    // the two flags can be left out or null. Columns count from 1: in the row with trailing
    // characters the list ends at column 35, a space follows, and the second "[" is reported at
    // 37. The last row takes its message from Config itself, so the two cannot drift apart, and
    // one bad profile refuses the good one before it.
    const Case cases[] = {
        {"[]", "ok"},
        {" [ ] \n", "ok"},
        {R"([{"id":"a","name":"A","config":{}}])", "ok"},
        {R"([{"id":"a","name":"A","config":{},"colour":"red"}])", "ok"},
        {R"([["a","A",{}],["b","B",{},true],["c","C",{},true,null]])", "ok"},
        {R"([["a","A"]])", "invalid length 2, expected struct StoredProfile with 5 elements at line 1 column 2"},
        {R"([{"id":"a","config":{}}])", "missing field `name` at line 1 column 23"},
        {R"([{"id":"a","name":"A"}])", "missing field `config` at line 1 column 22"},
        {R"([{"id":"a","id":"b","name":"A","config":{}}])", "duplicate field `id` at line 1 column 12"},
        {R"([{"id":"a","name":"A","config":{},"full":"yes"}])",
         "invalid type: string \"yes\", expected a boolean at line 1 column 42"},
        {R"({"id":"a"})", "invalid type: map, expected a sequence at line 1 column 1"},
        {R"([{"id":"a","name":"A","config":{}}] [])", "trailing characters at line 1 column 37"},
        {R"([{"id":"a","name":"A","config":{}},{"id":"b","name":"B","config":{"gap":12.0}}])",
         Config::from_value(korvix::json::Object::from_members({{"gap", 12.0}})).error().message},
    };
    for (const auto& c : cases) {
        auto profiles = read_profiles(c.text);
        EXPECT_EQ(profiles ? "ok" : profiles.error().message, c.outcome) << c.text;
    }
}

TEST(ProfilesFile, FillsDefaultsForOmittedFlags) {
    struct Case {
        std::string text;
        bool full;
        bool layouts;
    };
    // An omitted full is false. An omitted layouts depends on the configuration: true if it names
    // a layoutMode, otherwise false. A null flag counts as omitted, while an explicit false wins
    // even beside a layoutMode.
    const Case cases[] = {
        {R"([{"id":"a","name":"A","config":{}}])", false, false},
        {R"([{"id":"a","name":"A","config":{"layoutMode":"grid"}}])", false, true},
        {R"([{"id":"a","name":"A","config":{"layoutMode":"grid"},"layouts":null}])", false, true},
        {R"([{"id":"a","name":"A","config":{"layoutMode":"grid"},"layouts":false,"full":true}])", true, false},
        {R"([{"id":"a","name":"A","config":{},"full":null,"layouts":true}])", false, true},
        {R"([["a","A",{"layoutMode":"columns"}]])", false, true},
    };
    for (const auto& c : cases) {
        auto profiles = read_profiles(c.text);
        ASSERT_TRUE(profiles) << c.text << ": " << profiles.error().message;
        ASSERT_EQ(profiles->size(), 1u);
        EXPECT_EQ(profiles->front().full, c.full) << c.text;
        EXPECT_EQ(profiles->front().layouts, c.layouts) << c.text;
    }

    // The 200-letter name must survive reading unshortened, and the configuration object without
    // keys must come out as the default configuration.
    auto defaults = read_profiles(R"([{"id":"","name":")" + std::string(200, 'n') + R"(","config":{}}])");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->front().id, "");  // length limits apply only when saving
    EXPECT_EQ(defaults->front().name.size(), 200u);
    EXPECT_EQ(defaults->front().config, Config::default_config());
}

TEST(ProfilesFile, WritesTheConfigurationNestedAndNoFinalLineFeed) {
    EXPECT_EQ(profiles_to_pretty_json({}), "[]");

    StoredProfile focus = profile("focus", "Focus", 12);
    std::string text = profiles_to_pretty_json({focus});
    std::string nested_config = core::config_to_pretty_json(focus.config);
    // The document form, every line but the first indented two levels deeper.
    std::string indented;
    // The configuration sits two levels deep at two spaces each, so four spaces follow each line
    // break. Its first line continues the "config" line and needs none. JSON escapes line feeds
    // inside strings, so each one found here is a real line break.
    for (char c : nested_config) {
        indented += c;
        if (c == '\n') indented += "    ";
    }
    EXPECT_EQ(text,
              "[\n"
              "  {\n"
              "    \"id\": \"focus\",\n"
              "    \"name\": \"Focus\",\n"
              "    \"config\": " +
                  indented +
                  ",\n"
                  "    \"full\": true,\n"
                  "    \"layouts\": true\n"
                  "  }\n"
                  "]");
}

TEST(ProfilesFile, WrittenListsReadBackEqual) {
    std::vector<StoredProfile> profiles = builtin_profiles();
    // The quote and the tab have to be escaped on writing and restored on reading, and the flags
    // differ from each other so that swapping them would be noticed.
    profiles.push_back(profile("q\"uote", "Tab\there", 0, true, false));
    profiles.back().config.rules.push_back(core::Rule{.bundle_id = "com.example", .floating = true});
    auto back = read_profiles(profiles_to_pretty_json(profiles));
    ASSERT_TRUE(back) << back.error().message;
    EXPECT_EQ(*back, profiles);
}

TEST(ProfilesFile, BuiltInProfiles) {
    std::vector<StoredProfile> builtins = builtin_profiles();
    ASSERT_EQ(builtins.size(), 4u);
    const std::pair<const char*, const char*> names[] = {
        {"coding", "Coding"}, {"writing", "Writing"}, {"research", "Research"}, {"portrait", "Portrait"}};
    const std::uint16_t gaps[] = {10, 24, 14, 12};
    // Names and gaps are matched by position, so the order of the built-in list is checked as
    // well. Only the last profile, "portrait", also changes the axis.
    for (std::size_t i = 0; i < builtins.size(); ++i) {
        Config expected = Config::default_config();
        expected.gap = gaps[i];
        if (i == 3) expected.axis = core::LayoutAxis::Vertical;
        EXPECT_EQ(builtins[i], (StoredProfile{names[i].first, names[i].second, expected, false, true}));
    }
}

TEST(ProfilesFile, MissingFileGivesTheBuiltInsAndIsSimplyWritten) {
    ScratchFolder folder;
    ProfilesFile file(folder / "engine-config.profiles.json");
    EXPECT_EQ(file.load(), builtin_profiles());
    std::vector<StoredProfile> saved = {profile("a", "A", 3)};
    ASSERT_TRUE(file.save(saved));
    // There was no earlier file, so the save had nothing to set aside.
    EXPECT_EQ(file.kept_copy(), std::nullopt);
    EXPECT_EQ(file_text(file.path()), profiles_to_pretty_json(saved));
    // Loads through a new object, so the result comes from the disk and not from anything the
    // first object remembers.
    EXPECT_EQ(ProfilesFile(file.path()).load(), saved);

    // An empty list is a list, not a reason for the built-ins.
    put_file(file.path(), "[]");
    EXPECT_TRUE(ProfilesFile(file.path()).load().empty());
}

TEST(ProfilesFile, AnUnreadableFileIsKeptBeforeItIsFirstOverwritten) {
    ScratchFolder folder;
    const auto path = folder / "engine-config.profiles.json";
    // A gap written as 12.0 is refused, and with it the whole list, so the user's profile "mine"
    // is not loaded. Its text is all that remains of it and must not be lost.
    const std::string original = R"([{"id":"mine","name":"Mine","config":{"gap":12.0}}])";
    put_file(path, original);
    // Takes the first name for a kept copy, so the save has to move on to "-2" instead of
    // replacing the older copy.
    put_file(folder / "engine-config.profiles.json.unreadable", "an older kept copy");

    ProfilesFile file(path);
    EXPECT_EQ(file.load(), builtin_profiles());
    EXPECT_EQ(file_text(path), original);  // loading touches nothing

    std::vector<StoredProfile> saved = builtin_profiles();
    saved.push_back(profile("new", "New", 8));
    // The original has to be kept before the new list goes to the same path; in the reverse order
    // there would be nothing left to keep.
    ASSERT_TRUE(file.save(saved));
    const auto kept = folder / "engine-config.profiles.json.unreadable-2";
    EXPECT_EQ(file.kept_copy(), kept);
    EXPECT_EQ(file_text(kept), original);
    EXPECT_EQ(file_text(folder / "engine-config.profiles.json.unreadable"), "an older kept copy");
    EXPECT_EQ(file_text(path), profiles_to_pretty_json(saved));

    // Later saves overwrite without keeping more copies.
    ASSERT_TRUE(file.save({}));
    EXPECT_EQ(file_text(path), "[]");
    EXPECT_EQ(file_text(kept), original);
    // Once the original is kept, the file holds a list this object wrote itself, so the second
    // save must not set it aside too.
    EXPECT_FALSE(std::filesystem::exists(folder / "engine-config.profiles.json.unreadable-3"));
}

TEST(ProfilesFile, NothingIsWrittenWhenTheUnreadableFileCannotBeKept) {
    ScratchFolder folder;
    const auto path = folder / "engine-config.profiles.json";
    // A folder in place of the file makes both the reading and the keeping fail, without relying
    // on file permissions, which do not stop a test run as root.
    std::filesystem::create_directory(path);  // exists, cannot be read, cannot be linked or copied
    ProfilesFile file(path);
    EXPECT_EQ(file.load(), builtin_profiles());
    // The save has to stop with the error from the failed attempt to keep the file, and leave the
    // path as it was.
    auto saved = file.save({profile("a", "A", 1)});
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, "Is a directory (os error 21)");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The next save tries to keep it again, and writes nothing before it could.
    EXPECT_FALSE(file.save({profile("b", "B", 2)}));
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

}  // namespace
}  // namespace korvix_engine::formats
