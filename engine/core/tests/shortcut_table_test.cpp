/*
 * Tests the built-in shortcuts and the text handling around them. Default actions map to chords,
 * each action name maps to a command, and normalize_chord brings different spellings of a chord to
 * one form for comparison. Lower-casing is tested separately over several scripts, and the last
 * test fixes when a shortcut counts as unbound.
 */
#include <gtest/gtest.h>

#include "engine/core/chord_normal_form.h"
#include "engine/core/shortcut_table.h"
#include "engine/core/unicode_lowercase.h"

namespace korvix_engine::core {
namespace {

TEST(DefaultShortcuts, HoldsFiftyFiveActionsInNameOrder) {
    ShortcutMap shortcuts = default_shortcuts();
    ASSERT_EQ(shortcuts.size(), 55u);
    EXPECT_EQ(shortcuts.begin()->first, "center");
    EXPECT_EQ(shortcuts.rbegin()->first, "workspace-9");
    EXPECT_EQ(shortcuts.at("focus-left"),
              Shortcut(std::vector<std::string>{"ctrl + alt - h", "ctrl + alt - left"}));
    EXPECT_EQ(shortcuts.at("workspace-4"), Shortcut("ctrl + alt + cmd - 4"));
    EXPECT_EQ(shortcuts.at("move-to-workspace-9"), Shortcut("ctrl + alt + cmd + shift - 9"));
    // Chords are counted apart from actions because one action can have several, as "focus-left"
    // does; 55 actions carry 63 chords.
    std::size_t chords = 0;
    for (const auto& [action, shortcut] : shortcuts) {
        // An action name without a command would leave its default chord with nothing to run.
        EXPECT_TRUE(command_for_shortcut(action)) << action;
        chords += shortcut.bindings().size();
    }
    EXPECT_EQ(chords, 63u);
}

TEST(CommandForShortcut, KnowsExactlyTheBuiltinNames) {
    const std::pair<const char*, const char*> known[] = {
        {"pause", "togglepause"},
        {"toggle-floating", "window manage"},
        {"toggle-tabs", "window tabbeddisplay"},
        {"focus-7", "window focus 7"},
        {"workspace-3", "window virtualnum 3"},
        {"move-to-workspace-1", "window virtualmovenum 1"},
        {"resize-taller", "window vertical resize grow"},
        {"move-right", "window swap east"},
    };
    for (const auto& [action, command] : known) EXPECT_EQ(command_for_shortcut(action), command) << action;
    // Numbered names stop at 9 and start at 1, and neither case nor a leading space is forgiven.
    for (const char* unknown : {"focus-10", "focus-0", "workspace-10", "FOCUS-1", "Focus-Left", " pause", ""}) {
        EXPECT_FALSE(command_for_shortcut(unknown)) << unknown;
    }
}

TEST(NormalizeChord, SortsModifiersAndLowerCases) {
    // Only modifiers joined by "+" are sorted, so "ctrl-alt-h" keeps its order. Repeated modifiers
    // stay, a lone key gets an empty modifier part as in "-h", and spaces are dropped while a tab
    // remains part of its word.
    const std::pair<std::string, std::string> cases[] = {
        {"ctrl + alt - h", "alt+ctrl-h"},
        {"Ctrl+Alt+H", "alt+ctrl-h"},
        {"ctrl + alt + cmd + shift - 1", "alt+cmd+ctrl+shift-1"},
        {"ctrl+alt+-", "alt+ctrl--"},
        {"ctrl-alt-h", "ctrl-alt-h"},
        {"alt - ctrl - h", "alt-ctrl-h"},
        {"ctrl+ctrl-h", "ctrl+ctrl-h"},
        {"h", "-h"},
        {"+h", "-h"},
        {"", "-"},
        {"ctrl +\talt - h", "\talt+ctrl-h"},
        {"ctrl + alt - É", "alt+ctrl-é"},
    };
    for (const auto& [chord, normal] : cases) EXPECT_EQ(normalize_chord(chord), normal) << chord;
}

TEST(UnicodeLowercase, MapsEveryScriptNotJustAscii) {
    // The result may differ in length from the input: "İ" grows from two bytes to three, and the
    // ohm sign shrinks from three to two. The last case has a byte that cannot start a character
    // and a lead byte with nothing after it.
    const std::pair<std::string, std::string> cases[] = {
        {"ABC xyz 09", "abc xyz 09"},
        {"ÀÉÎÕÜ", "àéîõü"},
        {"ΣΑΣ", "σασ"},
        {"ДОМ", "дом"},
        {"İ", "i\xCC\x87"},
        {"\xE2\x84\xA6", "ω"},          // OHM SIGN
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},  // DESERET CAPITAL LONG I
        {"Ǆ", "ǆ"},
        {"\xFF\xC3", "\xFF\xC3"},        // not UTF-8: unchanged
    };
    for (const auto& [text, lower] : cases) EXPECT_EQ(to_lower_unicode(text), lower) << text;
}

TEST(ShortcutBindings, EmptyTextIsUnboundButAListOfOneEmptyTextIsNot) {
    EXPECT_TRUE(Shortcut("").is_empty());
    EXPECT_TRUE(Shortcut("").bindings().empty());
    Shortcut one_empty(std::vector<std::string>{""});
    EXPECT_FALSE(one_empty.is_empty());
    ASSERT_EQ(one_empty.bindings().size(), 1u);
    EXPECT_EQ(one_empty.bindings()[0], "");
    EXPECT_TRUE(Shortcut(std::vector<std::string>{}).is_empty());
    // Empty texts inside a list are kept and counted, so positions in bindings() match the list as
    // given.
    Shortcut list(std::vector<std::string>{"a", "", "b"});
    EXPECT_EQ(list.bindings().size(), 3u);
    EXPECT_EQ(Shortcut("x").bindings()[0], "x");
}

}  // namespace
}  // namespace korvix_engine::core
