#include "app/core/shortcut_editor/shortcut_editor.h"

#include <gtest/gtest.h>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_preset.h"
#include "app/core/keys/key_chord.h"

namespace korvix_app::shortcut_editor {
namespace {

using catalog::ChordRecording;
using catalog::ShortcutGroup;
using settings::ShortcutBinding;

std::string english(std::string_view key) { return std::string(key); }

EditorSettings settingsWith(std::vector<ShortcutBinding> shortcuts) {
    return {std::move(shortcuts), "ctrl+alt+slash", "ctrl+alt+space", "ctrl+alt+z", {}};
}

ChordRecording chord(std::string text) { return {ChordRecording::Chord{std::move(text)}}; }
ChordRecording invalid(ChordRecording::Issue issue) { return {ChordRecording::Invalid{issue}}; }
const ChordRecording cancel{ChordRecording::Cancel{}};

std::string keyOf(const std::vector<ShortcutBinding>& bindings, std::string_view action) {
    for (const auto& b : bindings)
        if (b.action == action) return b.key;
    return "<none>";
}

std::vector<std::string> actions(const std::vector<ShortcutBinding>& bindings) {
    std::vector<std::string> out;
    for (const auto& b : bindings) out.push_back(b.action);
    return out;
}

TEST(ShortcutRows, GroupsKeepStoredOrderAndMatchTitlesOrKeys) {
    const std::vector<ShortcutBinding> stored = {
        {"focus-right", "ctrl+alt+l"},  {"focus-left", "ctrl+alt+h;ctrl+alt+left"},
        {"stack", "ctrl+cmd+s"},        {"not-an-action", "ctrl+alt+q"},
        {"center", ""},                 {"move-left", "ctrl+alt+shift+h"},
    };
    struct Case {
        ShortcutGroup group;
        std::string filter;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {ShortcutGroup::focus, "", {"focus-right", "focus-left"}},  // stored order, not catalog order
        {ShortcutGroup::layout, "", {"center"}},                   // unbound actions are still listed
        {ShortcutGroup::workspaces, "", {}},
        {ShortcutGroup::focus, "LEFT", {"focus-left"}},
        // The letter matches titles and the H key caps, in either case.
        {ShortcutGroup::move, "h", {"move-left"}},
        {ShortcutGroup::focus, "H", {"focus-right", "focus-left"}},  // "Focus Right" has an h
        // The command key cap symbol is in no title.
        {ShortcutGroup::windows, "\u2318", {"stack"}},
        {ShortcutGroup::focus, "\u2318", {}},
        // Spaces count as typed: titles with a space, and two-chord bindings ("  /  ").
        {ShortcutGroup::focus, " ", {"focus-right", "focus-left"}},
        {ShortcutGroup::focus, "  /  ", {"focus-left"}},
        {ShortcutGroup::focus, " left ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actions(ShortcutRows::rows(c.group, stored, c.filter, english)), c.listed) << "'" << c.filter << "'";
    EXPECT_FALSE(ShortcutRows::nothingMatches(stored, "", english));
    EXPECT_FALSE(ShortcutRows::nothingMatches(stored, "stack", english));
    EXPECT_TRUE(ShortcutRows::nothingMatches(stored, "zzz", english));
    EXPECT_FALSE(ShortcutRows::nothingMatches({}, "", english)) << "no bindings and no filter: no empty state";
}

TEST(ShortcutEditorRow, RecordingOutcomesForTheTargetRowOnly) {
    const auto defaults = catalog::ShortcutCatalog::defaultBindings();
    const ShortcutEditorRowModel row("stack", settingsWith(defaults), english);
    const RecordingTarget adding{"stack", std::nullopt};
    const std::optional<std::string> note = "old note";

    // Someone else's recording: nothing changes.
    const RecordingTarget elsewhere{"center", 0};
    EXPECT_EQ(row.handle(chord("ctrl+alt+y"), elsewhere, note), (RowChange{elsewhere, note, std::nullopt}));
    EXPECT_EQ(row.handle(chord("ctrl+alt+y"), std::nullopt, note), (RowChange{std::nullopt, note, std::nullopt}));

    // A refused key keeps recording with its note.
    EXPECT_EQ(row.handle(invalid(ChordRecording::Issue::needsModifier), adding, std::nullopt),
              (RowChange{adding, "Include Control, Option or Command so typing never triggers it.", std::nullopt}));
    EXPECT_EQ(row.handle(invalid(ChordRecording::Issue::unsupportedKey), adding, std::nullopt).captureNote,
              "That key cannot be used in a shortcut.");
    // Escape stops and clears the note.
    EXPECT_EQ(row.handle(cancel, adding, note), (RowChange{std::nullopt, std::nullopt, std::nullopt}));

    // A free chord ends the recording, clears the note and is saved, appended.
    const RowChange saved = row.handle(chord("ctrl+alt+y"), adding, note);
    EXPECT_EQ(saved.recording, std::nullopt);
    EXPECT_EQ(saved.captureNote, std::nullopt);
    ASSERT_TRUE(saved.commit);
    EXPECT_EQ(keyOf(*saved.commit, "stack"), "ctrl+alt+s;ctrl+alt+y");
    EXPECT_EQ(saved.commit->size(), defaults.size());

    // Another action's chord is refused, naming it; the recording ends all the same.
    const RowChange taken = row.handle(chord("ctrl+alt+h"), adding, std::nullopt);
    EXPECT_EQ(taken, (RowChange{std::nullopt, "Already used by Focus Left.", std::nullopt}));
}

TEST(ShortcutEditorRow, ReRecordingKeepsOneCopyOfAChord) {
    const auto stored = std::vector<ShortcutBinding>{{"focus-left", "ctrl+alt+h;ctrl+alt+left"}};
    const ShortcutEditorRowModel row("focus-left", settingsWith(stored), english);
    // Chord 1 re-recorded as chord 0: the first stays, the second goes.
    EXPECT_EQ(keyOf(*row.place("ctrl+alt+h", 1).commit, "focus-left"), "ctrl+alt+h");
    // Chord 0 re-recorded as chord 1: the new chord at 0, the old 1 goes.
    EXPECT_EQ(keyOf(*row.place("alt+ctrl+left", 0).commit, "focus-left"), "ctrl+alt+left");
    // A canonical form is stored, whatever the recorder wrote.
    EXPECT_EQ(keyOf(*row.place("ALT+CTRL+g", std::nullopt).commit, "focus-left"),
              "ctrl+alt+h;ctrl+alt+left;ctrl+alt+g");
    // An unreadable chord changes nothing.
    EXPECT_EQ(row.place("ctrl+nothing", 0), (RowChange{std::nullopt, std::nullopt, std::nullopt}));
}

TEST(ShortcutEditorRow, HotKeysAndMacOSShortcutsAreAdvisedNotRefused) {
    EditorSettings settings = settingsWith({{"stack", "ctrl+alt+s"}, {"center", "ctrl+alt+c"}});
    settings.profiles.push_back(settings::LayoutProfile::make(ids::Uuid::random(), "Deep \u202Ework",
                                                              settings::AppConfiguration{}, "ctrl+alt+cmd+w"));
    const ShortcutEditorRowModel row("stack", settings, english);
    // The cheat sheet's chord is saved...
    const RowChange change = row.place("ctrl+alt+slash", std::nullopt);
    ASSERT_TRUE(change.commit);
    settings.shortcuts = *change.commit;
    // ...and shown as an advisory, with macOS's own and a profile's.
    settings.shortcuts[0].key += ";cmd+alt+d;ctrl+alt+cmd+w";
    const ShortcutEditorRowModel saved("stack", settings, english);
    const std::string slash = keys::KeyChord::parsing("ctrl+alt+slash")->inlineKeycaps();
    const std::string dock = keys::KeyChord::parsing("cmd+alt+d")->inlineKeycaps();
    const std::string desk = keys::KeyChord::parsing("ctrl+alt+cmd+w")->inlineKeycaps();
    EXPECT_EQ(saved.advisories(false),
              (std::vector<std::string>{slash + " is also used by Shortcut cheat sheet.",
                                        dock + " is also a macOS shortcut (Show or hide the Dock).",
                                        desk + " is also used by \u2068Deep work\u2069."}));
    // With VoiceOver running, one line for all Control-Option chords, at the end.
    const auto spoken = saved.advisories(true);
    ASSERT_EQ(spoken.size(), 4u);
    EXPECT_EQ(spoken.back(), "Control–Option is the VoiceOver modifier. Consider the Command–Option preset.");
    const ShortcutEditorRowModel commandOnly("center", settingsWith({{"center", "cmd+alt+c"}}), english);
    EXPECT_EQ(commandOnly.advisories(true), std::vector<std::string>{});
}

TEST(ShortcutEditorRow, RestoringDefaultsNeverSharesAChordWithAnotherAction) {
    // Focus Left lost both defaults; another action took one of them meanwhile.
    const std::vector<ShortcutBinding> stored = {{"focus-left", "cmd+alt+y"}, {"stack", "ctrl+alt+left"}};
    const ShortcutEditorRowModel row("focus-left", settingsWith(stored), english);
    const auto restored = row.restoreDefault();
    ASSERT_TRUE(restored);
    EXPECT_EQ(keyOf(*restored->commit, "focus-left"), "ctrl+alt+h");
    EXPECT_EQ(keyOf(*restored->commit, "stack"), "ctrl+alt+left");
    EXPECT_EQ(restored->captureNote, "Already used by Stack.");
    // Free defaults come back whole and silently.
    const ShortcutEditorRowModel free("focus-left", settingsWith({{"focus-left", ""}}), english);
    EXPECT_EQ(keyOf(*free.restoreDefault()->commit, "focus-left"), "ctrl+alt+h;ctrl+alt+left");
    EXPECT_EQ(free.restoreDefault()->captureNote, std::nullopt);
    // An action with no default has nothing to restore.
    EXPECT_EQ(ShortcutEditorRowModel("not-an-action", settingsWith(stored), english).restoreDefault(), std::nullopt);
}

TEST(ShortcutEditorRow, RemovingAndTheMenuLimit) {
    const std::vector<ShortcutBinding> stored = {{"stack", "ctrl+alt+s;ctrl+alt+1;ctrl+alt+2;ctrl+alt+3"},
                                                 {"center", "ctrl+alt+c"}};
    const ShortcutEditorRowModel row("stack", settingsWith(stored), english);
    EXPECT_FALSE(row.canAddFromMenu());
    EXPECT_EQ(keyOf(row.removing(1), "stack"), "ctrl+alt+s;ctrl+alt+2;ctrl+alt+3");
    EXPECT_EQ(keyOf(row.removing(9), "stack"), stored[0].key);
    EXPECT_EQ(row.removingAll(), (std::vector<ShortcutBinding>{{"stack", ""}, {"center", "ctrl+alt+c"}}));
    EXPECT_TRUE(ShortcutEditorRowModel("center", settingsWith(stored), english).canAddFromMenu());
}

TEST(HotkeyRow, OutcomesForAnApplicationHotKey) {
    std::vector<std::string> asked;
    auto setter = [&](const std::string& text) -> std::optional<std::string> {
        asked.push_back(text);
        if (text == "ctrl+alt+z") return "Already used by Undo layout change.";
        return std::nullopt;
    };
    const HotkeyRowState recording{true, std::nullopt};
    EXPECT_EQ(applyHotkeyOutcome(chord("ctrl+alt+y"), recording, setter, english), (HotkeyRowState{false, std::nullopt}));
    EXPECT_EQ(applyHotkeyOutcome(chord("ctrl+alt+z"), recording, setter, english),
              (HotkeyRowState{false, "Already used by Undo layout change."}));
    // Any refused key, Delete included, keeps recording with the note.
    EXPECT_EQ(applyHotkeyOutcome(invalid(ChordRecording::Issue::unsupportedKey), recording, setter, english),
              (HotkeyRowState{true, "Include Control, Option or Command so typing never triggers it."}));
    // Escape stops and leaves the note.
    EXPECT_EQ(applyHotkeyOutcome(cancel, HotkeyRowState{true, "note"}, setter, english), (HotkeyRowState{false, "note"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"ctrl+alt+y", "ctrl+alt+z"}));
}

TEST(Presets, OnlyBindingsOfNoPresetCountAsTheUsersOwn) {
    for (auto preset : {catalog::ShortcutPreset::vimAndArrows, catalog::ShortcutPreset::vim,
                        catalog::ShortcutPreset::arrows, catalog::ShortcutPreset::voiceOverSafe})
        EXPECT_FALSE(presetReplacesCustomBindings(catalog::bindings(preset)));
    auto edited = catalog::bindings(catalog::ShortcutPreset::vim);
    edited.front().key = "ctrl+alt+y";
    EXPECT_TRUE(presetReplacesCustomBindings(edited));
}

}  // namespace
}  // namespace korvix_app::shortcut_editor
