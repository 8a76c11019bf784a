/*
 * Checks how shortcut chords are split and when two of them mean the same key press. split_chord
 * separates modifiers from the key, same_physical_chord compares two chords, and PhysicalChordSet
 * applies that kind of comparison to a growing list, returning the earlier chord that a new one
 * collides with. A keymap can be passed to the comparison, because characters such as ß name a key
 * only on some layouts.
 */
#include "engine/core/key_chord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/keyboard_layout.h"

namespace korvix_engine::config {
namespace {

TEST(SplitChord, ModifiersAndKeyAroundOneDash) {
    const auto full = split_chord("ctrl + alt - h");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->modifiers, "ctrl + alt");
    EXPECT_EQ(full->key, "h");

    const auto bare = split_chord(" h ");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->modifiers);
    EXPECT_EQ(bare->key, "h");

    // A second dash makes the split fail, so modifiers have to be joined with +.
    EXPECT_FALSE(split_chord("ctrl-alt-h"));
    EXPECT_FALSE(split_chord("a - b - c - d"));
    // A trailing dash still splits; the caller gets an empty key and has to deal with it.
    const auto trailing = split_chord("ctrl -");
    ASSERT_TRUE(trailing);
    EXPECT_EQ(trailing->key, "");
}

// Chords are the same if one key press can trigger both. That is not transitive: alt meets lalt
// and ralt, but these two do not meet, so chords cannot be reduced to one canonical form and
// compared.
TEST(SamePhysicalChord, AliasesOfKeysAndModifiersCollide) {
    struct Case {
        std::string a;
        std::string b;
        bool same;
    };
    const std::vector<Case> cases = {
        {"ctrl + alt - left", "ctrl + alt - leftarrow", true},
        {"ctrl + alt - =", "alt + ctrl - equal", true},
        {"ctrl + alt - h", "ctrl + lalt - h", true},        // left alt triggers both
        {"ctrl + alt - h", "lctrl + rctrl + alt - h", true},
        {"ctrl + lalt - h", "ctrl + ralt - h", false},      // no key press triggers both
        {"ctrl + alt - h", "ctrl + alt + shift - h", false},
        {"ctrl + alt - h", "ctrl + alt - j", false},
        {"fn + cmd - h", "cmd - h", false},
        {"h", "  h", true},
        {"ctrl + alt - h", "ctrl + alt - H", false},       // "H" names no key
        {"ctrl + alt - bogus", "ctrl+alt-bogus", true},    // unknown names compare as names
        {"ctrl + alt - bogus", "ctrl + alt - other", false},
        {"Ctrl + alt - h", "ctrl + alt - h", false},       // does not read: left to the reader
        {"ctrl-alt-h", "ctrl-alt-h", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + " | " + c.b);
        // Checked in both directions, as the result must not depend on the order of the arguments.
        EXPECT_EQ(same_physical_chord(c.a, c.b), c.same);
        EXPECT_EQ(same_physical_chord(c.b, c.a), c.same);
    }
}

TEST(SamePhysicalChord, KeymapDecidesLayoutCharacters) {
    FixedKeyboardLayoutService us(std::make_shared<TableKeyboardLayout>(us_keyboard_layout()));
    FixedKeyboardLayoutService german(std::make_shared<TableKeyboardLayout>(german_keyboard_layout()));
    const auto us_keymap = *generate_virtual_keymap(us);
    const auto german_keymap = *generate_virtual_keymap(german);
    EXPECT_TRUE(same_physical_chord("ctrl - quote", "ctrl - '", us_keymap));
    EXPECT_FALSE(same_physical_chord("ctrl - quote", "ctrl - '", german_keymap));
    // On the German layout ß sits on the key that U.S. names call minus.
    EXPECT_TRUE(same_physical_chord("ctrl - ß", "ctrl - minus", german_keymap));
}

// add returns nullopt when nothing earlier collides, and otherwise the earlier chord as it was
// spelled when added.
TEST(PhysicalChordSet, RefusesAChordThatAnEarlierOneShadows) {
    PhysicalChordSet taken;
    EXPECT_EQ(taken.add("ctrl + alt - h"), std::nullopt);
    EXPECT_EQ(taken.add("ctrl + alt - left"), std::nullopt);
    EXPECT_EQ(taken.add("ctrl + lalt - h"), "ctrl + alt - h") << "the earlier chord it collides with";
    EXPECT_EQ(taken.add("alt + ctrl - leftarrow"), "ctrl + alt - left");
    EXPECT_EQ(taken.add("ctrl + alt + shift - h"), std::nullopt);
    EXPECT_EQ(taken.add("Ctrl - h"), std::nullopt);  // does not read: not recorded
    EXPECT_EQ(taken.add("Ctrl - h"), std::nullopt);

    // Sides that never meet stay apart, but the side-less form meets both.
    PhysicalChordSet sides;
    EXPECT_EQ(sides.add("lcmd - k"), std::nullopt);
    EXPECT_EQ(sides.add("rcmd - k"), std::nullopt);
    // Both earlier chords collide with this one, and the one added first is returned.
    EXPECT_EQ(sides.add("cmd - k"), "lcmd - k");
}

}  // namespace
}  // namespace korvix_engine::config
