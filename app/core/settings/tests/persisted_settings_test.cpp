/*
 * Covers the stored settings as a whole: the defaults for missing keys, an older flag still
 * understood, the cleaning of languages and workspace names, and what is left out on writing.
 * readSettings() takes text through the parser and the decoder. Fresh settings carry starters with
 * random ids, so the helpers fix or level those ids before anything is compared.
 * configurationInForce() is tested apart from the stored configuration, because it is worked out
 * from the configuration and the profiles together.
 */
#include "app/core/settings/persisted_settings.h"

#include <gtest/gtest.h>

#include "app/core/settings/tests/golden_file.h"
#include "base/json/writer.h"

namespace korvix_app::settings {
namespace {

coding::Decoded<PersistedSettings> readSettings(std::string_view text) {
    auto document = coding::parseDocument(text);
    if (!document) return korvix::fail(std::move(document).error());
    return PersistedSettings::decode(*document);
}

// The defaults with fixed starter ids, so the written text is always the same.
PersistedSettings fixedDefaults() {
    PersistedSettings s;
    const char* ids[] = {"11111111-1111-4111-8111-111111111111", "22222222-2222-4222-8222-222222222222",
                         "33333333-3333-4333-8333-333333333333", "44444444-4444-4444-8444-444444444444"};
    // There are four ids for the four starters; a fifth starter would read past the array unless
    // an id is added with it.
    for (std::size_t i = 0; i < s.profiles.size(); ++i) s.profiles[i].id = *ids::Uuid::parse(ids[i]);
    return s;
}

// Equal but for the starters' random ids.
void expectDefaultsButIds(PersistedSettings read) {
    PersistedSettings expected = fixedDefaults();
    // Stops here on a different count, since the loop below indexes both lists. The settings are
    // taken by value, so levelling the ids does not touch the caller's copy.
    ASSERT_EQ(read.profiles.size(), expected.profiles.size());
    for (std::size_t i = 0; i < read.profiles.size(); ++i) read.profiles[i].id = expected.profiles[i].id;
    EXPECT_EQ(read, expected);
}

TEST(PersistedSettings, AnEmptyDocumentIsTheDefaultsWithTheStarters) {
    auto read = readSettings("{}");
    ASSERT_TRUE(read);
    expectDefaultsButIds(*read);
    // An empty list is respected: the starters come in only when the key is missing, so a user who
    // deleted every profile does not get them back.
    EXPECT_TRUE(readSettings(R"({"profiles": []})")->profiles.empty());
    EXPECT_FALSE(readSettings("[]"));
    EXPECT_FALSE(readSettings(R"({"onboarded": "yes"})"));
    // The profile lacks its configuration. The error names the list and the index, which tells
    // which of several profiles is at fault.
    EXPECT_EQ(readSettings(R"({"profiles": [{"name": "x"}]})").error().path, "profiles[0]");
}

TEST(PersistedSettings, TheLegacyMinimapFlagStandsInForAMissingMode) {
    struct Case {
        std::string_view json;
        MinimapMode mode;
    };
    // A mode of null counts as missing, so the old flag decides: false gives off, true or no flag
    // gives navigating. A mode that is present wins over the flag.
    for (const Case& c : std::initializer_list<Case>{
             {R"({"minimapMode": null, "showMinimap": false})", MinimapMode::off},
             {R"({"showMinimap": true})", MinimapMode::navigating},
             {R"({})", MinimapMode::navigating},
             {R"({"minimapMode": "always", "showMinimap": false})", MinimapMode::always},
         }) {
        EXPECT_EQ(readSettings(c.json)->minimapMode, c.mode) << c.json;
    }
    // The old flag and the default do not cover up a bad mode; an unknown word or a number refuses
    // the document.
    EXPECT_FALSE(readSettings(R"({"minimapMode": "sometimes"})"));
    EXPECT_FALSE(readSettings(R"({"minimapMode": 1})"));
}

TEST(PersistedSettings, UnknownLanguagesFollowTheSystemAndWorkspaceNamesAreCleaned) {
    EXPECT_EQ(readSettings(R"({"language": "pt-BR"})")->language, "pt-BR");
    // Codes are compared with their case, so "pt-br" is unknown. Unknown text falls back to
    // "system", but a value that is not text is an error.
    EXPECT_EQ(readSettings(R"({"language": "pt-br"})")->language, "system");
    EXPECT_EQ(readSettings(R"({"language": "tlh"})")->language, "system");
    EXPECT_FALSE(readSettings(R"({"language": 5})"));
    // Only "3" survives, with its ends trimmed and the line break turned into a space. "0", "10"
    // and "z" are not accepted as workspace numbers, and the name of "4" is blank once cleaned.
    auto names = readSettings(R"({"workspaceNames": {"3": "  Mail\nbox ", "10": "x", "0": "y", "z": "w", "4": "  "}})");
    EXPECT_EQ(names->workspaceNames, (std::map<std::string, std::string>{{"3", "Mail box"}}));
}

TEST(PersistedSettings, ProfileHotKeysTakeWorkspaceChordsOnlyWhileInForce) {
    // The hot key is written "alt+ctrl+1" and the shortcut "ctrl+alt+1", so chords are matched by
    // meaning and not by spelling. An action may hold several chords split by semicolons and loses
    // just the one taken. The unreadable hot key of "Play" takes nothing.
    auto read = readSettings(R"({
        "configuration": {"shortcuts": [{"action": "workspace-1", "key": "ctrl+alt+1;ctrl+alt+shift+1"},
                                        {"action": "focus-left", "key": "cmd+alt+ctrl+1"}]},
        "profiles": [{"name": "Work", "configuration": {}, "hotkey": "alt+ctrl+1"},
                     {"name": "Play", "configuration": {}, "hotkey": "not a chord"}]})");
    ASSERT_TRUE(read);
    // The stored shortcuts keep the chord...
    EXPECT_EQ(read->configuration.shortcuts[0].key, "ctrl+alt+1;ctrl+alt+shift+1");
    // ...and give it up while the profile's hot key is there.
    const AppConfiguration inForce = read->configurationInForce();
    EXPECT_EQ(inForce.shortcuts[0].key, "ctrl+alt+shift+1");
    EXPECT_EQ(inForce.shortcuts[1], read->configuration.shortcuts[1]);
    PersistedSettings withoutHotkey = *read;
    // Nothing was removed from the stored shortcuts, so the chord returns as soon as the hot key
    // is gone.
    withoutHotkey.profiles[0].hotkey.reset();
    EXPECT_EQ(withoutHotkey.configurationInForce().shortcuts[0].key, "ctrl+alt+1;ctrl+alt+shift+1");
}

TEST(PersistedSettings, WritingLeavesOutOptionalAndDefaultOptOutKeys) {
    const PersistedSettings defaults = fixedDefaults();
    const std::string text = korvix::json::to_compact(defaults.encode());
    testing::expectGolden("settings-defaults.json", text);
    // The last entry, "null", makes sure that absent values are left out and not written as null.
    for (std::string_view absent : {"lastSeenVersion", "ignoredSetupFindings", "workspaceNames", "restoreLastDesk",
                                    "moveDockInVerticalMode", "showMinimap", "null"}) {
        EXPECT_EQ(text.find(absent), std::string::npos) << absent;
    }
    EXPECT_EQ(*readSettings(text), defaults);

    PersistedSettings changed = defaults;
    // This and the next flag default to true and are written only when false, so a missing key has
    // to keep meaning true.
    changed.restoreLastDesk = false;
    changed.moveDockInVerticalMode = false;
    changed.lastSeenVersion = "1.2";
    changed.ignoredSetupFindings = {"stage-manager"};
    changed.workspaceNames = {{"2", "Mail"}};
    changed.minimapMode = MinimapMode::always;
    changed.language = "ar";
    const std::string changedText = korvix::json::to_compact(changed.encode());
    EXPECT_NE(changedText.find(R"("restoreLastDesk":false)"), std::string::npos);
    EXPECT_NE(changedText.find(R"("moveDockInVerticalMode":false)"), std::string::npos);
    EXPECT_EQ(*readSettings(changedText), changed);
}

}  // namespace
}  // namespace korvix_app::settings
