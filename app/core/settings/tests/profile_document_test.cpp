/*
 * Tests the file format for sharing a single profile. encoded() writes a version and the profile
 * as sorted, indented JSON; decode() checks the size, then parses, then validates the version,
 * name, configuration, dock and desk. It also adapts the profile to its new home: some fields are
 * dropped, and an id already in use is replaced. Failures carry a reason that is either a
 * ConfigurationError or a DecodeError, and the helpers below tell the two apart.
 */
#include "app/core/settings/profile_document.h"

#include <gtest/gtest.h>

#include "app/core/settings/tests/golden_file.h"

namespace korvix_app::settings {
namespace {

const ids::Uuid kProfileId = *ids::Uuid::parse("0F3C2B1A-9D8E-4F70-8A6B-5C4D3E2F1A0B");

// The ids are fixed so that the golden file stays the same from run to run. Two optional values
// are left unset to cover their absence in the written text.
LayoutProfile sampleProfile() {
    AppConfiguration c;
    c.gap = 14;
    c.axis = LayoutAxis::vertical;
    WindowRule rule;
    rule.id = *ids::Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    rule.bundleIdentifier = "com.apple.Safari";
    rule.floating = true;
    rule.preferredWidth = 0.5;
    rule.grid = "4:4:1:1:2:2";
    c.rules.push_back(rule);
    c.shortcuts = {{"focus-left", "ctrl+alt+h"}, {"focus-right", "ctrl+alt+l"}};
    LayoutProfile profile = LayoutProfile::make(kProfileId, "Deep work", c);
    profile.dock = dock::ProfileDock{{"com.apple.Safari", "com.apple.mail"}, 48, std::nullopt, true};
    // The closing false is the desk's confirmed flag. An import always clears it, so true here
    // would make the round trip below unequal; the hot key and arrangement are left unset for the
    // same reason.
    profile.desk = desks::WorkDesk{
        {desks::DeskDisplay{{desks::DeskColumn{desks::DeskLayout::stack, 0.5,
                                               {{"com.apple.mail", "Mail", std::nullopt}, {"com.apple.Safari", "Safari", "Docs"}}}}}},
        {"com.apple.mail"}, {}, true, false};
    return profile;
}

// With no existing profiles given, no id counts as taken and the one in the text is kept.
korvix::Result<ProfileDocument, ProfileFileError> decodeText(std::string_view text,
                                                            std::span<const LayoutProfile> existing = {}) {
    return ProfileDocument::decode(text, existing);
}

// The version is put in as raw JSON, so a caller can pass a number or, with its own quotes, a
// text.
std::string documentWith(std::string_view profileJson, std::string_view version = "1") {
    return R"({"version": )" + std::string(version) + R"(, "profile": )" + std::string(profileJson) + "}";
}

// Gives nothing both when the text is accepted and when it fails with a DecodeError. Comparing
// with a particular error therefore fails in either case.
std::optional<ConfigurationError> configurationErrorOf(std::string_view text) {
    auto read = decodeText(text);
    if (read) return std::nullopt;
    if (const auto* e = std::get_if<ConfigurationError>(&read.error().reason)) return *e;
    return std::nullopt;
}

TEST(ProfileDocument, WritesSortedPrettyJsonAndReadsItBack) {
    const ProfileDocument document(sampleProfile());
    auto bytes = document.encoded();
    ASSERT_TRUE(bytes);
    testing::expectGolden("profile.korvix.json", *bytes);
    EXPECT_FALSE(bytes->ends_with('\n'));
    // "profile" before "version" shows the keys are sorted, which keeps two exports of one profile
    // comparable line by line.
    EXPECT_LT(bytes->find("\"profile\""), bytes->find("\"version\""));

    auto back = decodeText(*bytes);
    ASSERT_TRUE(back);
    // The read profile's configuration has the catalog's other actions completed.
    ProfileDocument expected = document;
    expected.profile.configuration.shortcuts = repairedShortcuts(expected.profile.configuration.shortcuts);
    EXPECT_EQ(*back, expected);
}

TEST(ProfileDocument, SizeIsCheckedBeforeParsing) {
    const std::string valid = documentWith(R"({"name": "Big", "configuration": {}})");
    // Trailing spaces are valid JSON, so the size is the only thing that changes. The limit itself
    // is already too much: 1,048,575 bytes pass and 1,048,576 do not.
    std::string atLimit = valid + std::string(ProfileDocument::sizeLimit - 1 - valid.size(), ' ');
    ASSERT_EQ(atLimit.size(), 1'048'575u);
    EXPECT_TRUE(decodeText(atLimit));
    atLimit += ' ';
    EXPECT_EQ(configurationErrorOf(atLimit), ConfigurationError::oversizedImport);
    // This text is also broken JSON, nested over a million levels deep. Getting the size error
    // shows that the parser was not run on it.
    EXPECT_EQ(configurationErrorOf(std::string(ProfileDocument::sizeLimit, '{')), ConfigurationError::oversizedImport);
}

TEST(ProfileDocument, VersionAndShape) {
    const std::string_view profile = R"({"name": "P", "configuration": {}})";
    // The same error is given for versions above and below 1, so 0 and -1 are not taken for older
    // formats.
    EXPECT_EQ(configurationErrorOf(documentWith(profile, "2")), ConfigurationError::unsupportedVersion);
    EXPECT_EQ(configurationErrorOf(documentWith(profile, "0")), ConfigurationError::unsupportedVersion);
    EXPECT_EQ(configurationErrorOf(documentWith(profile, "-1")), ConfigurationError::unsupportedVersion);
    // JSON does not tell whole numbers from others, and 1.0 equals 1.
    EXPECT_TRUE(decodeText(documentWith(profile, "1.0")));
    // No version, or one given as text, is the reader's own error.
    for (const std::string& text : {std::string(R"({"profile": {"name": "P", "configuration": {}}})"),
                                    documentWith(profile, "\"1\""), std::string("[]"), std::string("not json"),
                                    std::string(R"({"version": 1})")}) {
        auto read = decodeText(text);
        ASSERT_FALSE(read) << text;
        EXPECT_TRUE(std::holds_alternative<coding::DecodeError>(read.error().reason)) << text;
    }
}

TEST(ProfileDocument, NameChecks) {
    // The name goes in unescaped, so a case has to spell its escapes for the JSON parser: "\\n" in
    // the source reaches it as a backslash and an n.
    auto named = [](const std::string& name) {
        return documentWith(R"({"name": ")" + name + R"(", "configuration": {}})");
    };
    std::string hundred;
    // An e and a combining accent are two code points and three bytes but one character to a
    // reader. The limit of 100 counts such characters, so this passes and one more "x" does not.
    for (int i = 0; i < 100; ++i) hundred += "e\u0301";  // 100 characters, 300 bytes
    EXPECT_EQ(configurationErrorOf(named(" \\n\\t ")), ConfigurationError::invalidValues);
    EXPECT_EQ(configurationErrorOf(named("")), ConfigurationError::invalidValues);
    EXPECT_TRUE(decodeText(named(hundred)));
    EXPECT_EQ(configurationErrorOf(named(hundred + "x")), ConfigurationError::invalidValues);
    // The name comes from a file: it is cleaned before it can reach the
    // library (ends trimmed, line breaks as spaces, no control characters or
    // direction overrides that could disguise the text around it).
    struct Case {
        std::string written;  // as JSON text
        std::string kept;
    };
    // The first case is 101 characters long with its three spaces and still passes, so the length
    // is measured after trimming. In the last, the invisible joiner between the two emoji has to
    // stay, so not every format character may be removed.
    const Case cases[] = {
        {"  " + std::string(98, 'p') + " ", std::string(98, 'p')},
        {"Two\\nlines", "Two lines"},
        {"Bell\\u0007 \\u202Egnirts\\u202C", "Bell gnirts"},
        {"\\u2067\\u05D0\\u2069 Work", "\u05D0 Work"},
        {"\U0001F469\u200D\U0001F4BB Dev", "\U0001F469\u200D\U0001F4BB Dev"},  // a joined emoji stays whole
    };
    for (const Case& c : cases) {
        auto read = decodeText(named(c.written));
        ASSERT_TRUE(read) << c.written;
        EXPECT_EQ(read->profile.name, c.kept) << c.written;
    }
    // Emptiness too is judged on the cleaned name: this one has two characters, and both are
    // removed.
    EXPECT_EQ(configurationErrorOf(named("\\u202E\\u0007")), ConfigurationError::invalidValues)
        << "nothing left of it";
}

TEST(ProfileDocument, ImportsBringNoHotKeyOrDisplaySetAndAskAgainForTheirDesk) {
    // A hot key could clash with one in use here and an arrangement describes the sender's
    // displays, so neither comes along. The desk does, but with confirmed cleared, since its list
    // of apps to launch comes from someone else's file.
    auto read = decodeText(documentWith(R"({"id": "0F3C2B1A-9D8E-4F70-8A6B-5C4D3E2F1A0B", "name": "P",
        "configuration": {}, "hotkey": "ctrl+alt+1", "arrangement": "1:1512x982",
        "desk": {"confirmed": true, "launch": ["com.a"]}})"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->profile.hotkey);
    EXPECT_FALSE(read->profile.arrangement);
    ASSERT_TRUE(read->profile.desk);
    EXPECT_FALSE(read->profile.desk->confirmed);
    EXPECT_EQ(read->profile.id, kProfileId);

    // Clearing the flag must not bring a desk into being where the file had none.
    auto deskless = decodeText(documentWith(R"({"name": "P", "configuration": {}})"));
    EXPECT_FALSE(deskless->profile.desk);
}

TEST(ProfileDocument, AnImportWhoseIdIsTakenGetsAFreshOne) {
    const std::vector<LayoutProfile> existing = {sampleProfile()};
    const std::string text = *ProfileDocument(sampleProfile()).encoded();
    // The text carries the id of a profile that is already there. Without a new id, the library
    // would hold two profiles that cannot be told apart by it.
    auto imported = decodeText(text, existing);
    ASSERT_TRUE(imported);
    EXPECT_NE(imported->profile.id, kProfileId);
    auto fresh = decodeText(text, {});
    EXPECT_EQ(fresh->profile.id, kProfileId);
    // With no id in the file a random one is made up, so it differs from the existing profile's as
    // well.
    auto noId = decodeText(documentWith(R"({"name": "P", "configuration": {}})"), existing);
    EXPECT_NE(noId->profile.id, kProfileId);
}

TEST(ProfileDocument, TheConfigurationTheDockAndTheDeskAreValidated) {
    // The rule is well-formed JSON and decodes, so the empty bundle identifier is found by
    // validation and gives a ConfigurationError instead of a DecodeError.
    const std::string badRule = documentWith(R"({"name": "P", "configuration": {"rules": [
        {"id": "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", "bundleIdentifier": "", "floating": false, "preferredWidth": 0.5}]}})");
    EXPECT_EQ(configurationErrorOf(badRule), ConfigurationError::invalidRule);
    EXPECT_EQ(configurationErrorOf(documentWith(R"({"name": "P", "configuration": {"gap": 65}})")),
              ConfigurationError::invalidValues);
    // Each shortcut is valid alone; the fault is that two actions share one chord.
    EXPECT_EQ(configurationErrorOf(documentWith(
                  R"({"name": "P", "configuration": {"shortcuts": [{"action": "focus-left", "key": "ctrl+alt+h"},
                                                                   {"action": "focus-right", "key": "ctrl+alt+h"}]}})")),
              ConfigurationError::duplicateShortcut);
    // Dock and desk have no error of their own: a tile size of 300 and an app identifier with a
    // space both give invalidValues, as the gap of 65 does.
    EXPECT_EQ(configurationErrorOf(documentWith(R"({"name": "P", "configuration": {}, "dock": {"tileSize": 300}})")),
              ConfigurationError::invalidValues);
    EXPECT_EQ(configurationErrorOf(documentWith(R"({"name": "P", "configuration": {}, "desk": {"launch": ["a b"]}})")),
              ConfigurationError::invalidValues);
}

TEST(ProfileDocument, MessagesWordForWord) {
    // The text is asked of the ProfileFileError around the reason, which is what decode() hands
    // back.
    auto message = [](ConfigurationError e) { return ProfileFileError{e}.localizedDescription(); };
    EXPECT_EQ(message(ConfigurationError::oversizedImport), "Profile files must be smaller than 1 MB.");
    EXPECT_EQ(message(ConfigurationError::unsupportedVersion),
              "This profile format is newer than this version of Korvix.");
    EXPECT_EQ(message(ConfigurationError::invalidValues), "Configuration contains values outside supported limits.");
    EXPECT_EQ(message(ConfigurationError::invalidRule), "A window rule contains an invalid app identifier or size.");
    EXPECT_EQ(message(ConfigurationError::invalidShortcut),
              "Use a supported action and a modifier shortcut such as ctrl+alt+h. Use equal or minus for those keys.");
    EXPECT_EQ(message(ConfigurationError::duplicateShortcut), "Each action and keyboard shortcut must be unique.");
}

TEST(ProfileDocument, ANumberJsonCannotHoldIsNotWritten) {
    LayoutProfile profile = sampleProfile();
    // JSON has no notation for infinity, so encoded() has to report a failure instead of writing
    // text that no reader would take. Callers must check its result before using the bytes.
    profile.configuration.gap = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(ProfileDocument(profile).encoded());
}

}  // namespace
}  // namespace korvix_app::settings
