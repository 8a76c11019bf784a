/*
 * These tests follow a key chord from typed text to its stored form, its comparison form, its
 * labels and the key code with modifier bits that `HotKeyCode` derives. Most chords come from
 * `KeyChord::parsing`, so a change in parsing also shows up in the label and key code tests. The
 * constructor is called directly to check its sorting and to make chords that parsing refuses. The
 * catalogue test pins the table sizes and the canonical key names.
 */
#include "app/core/keys/key_chord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/keys/hot_key_code.h"
#include "app/core/keys/key_catalog.h"

namespace korvix_app::keys {
namespace {

using Labels = std::vector<std::string>;

TEST(KeyChord, ParsesIntoTheNormalForm) {
    struct Case {
        std::string_view text;
        std::string_view serialized;
        std::string_view identity;
    };
    // The two expected forms differ only in modifier order: "control+opt+command+k" is stored as
    // ctrl, alt, cmd but compared alphabetically as alt, cmd, ctrl. A "+" in the key position is
    // read as shift with "equal", so "ctrl++" gains a shift, while "ctrl+shift++" keeps the one it
    // has instead of being refused for a repeat.
    const std::vector<Case> cases = {
        {"Ctrl + Alt + H", "ctrl+alt+h", "alt+ctrl+h"},
        {"Alt+Ctrl+H", "ctrl+alt+h", "alt+ctrl+h"},
        {"ctrl + option + h", "ctrl+alt+h", "alt+ctrl+h"},
        {"control+opt+command+k", "ctrl+alt+cmd+k", "alt+cmd+ctrl+k"},
        {"shift+cmd+ctrl+LeftArrow", "ctrl+cmd+shift+left", "cmd+ctrl+shift+left"},
        {"ctrl+alt+cmd+shift+left", "ctrl+alt+cmd+shift+left", "alt+cmd+ctrl+shift+left"},
        {"ctrl++", "ctrl+shift+equal", "ctrl+shift+equal"},
        {"ctrl+shift++", "ctrl+shift+equal", "ctrl+shift+equal"},
        {"ctrl+alt++", "ctrl+alt+shift+equal", "alt+ctrl+shift+equal"},
        {"ctrl+=", "ctrl+equal", "ctrl+equal"},
        {"ctrl+-", "ctrl+minus", "ctrl+minus"},
        {"ctrl+esc", "ctrl+escape", "ctrl+escape"},
        {"ctrl+enter", "ctrl+return", "ctrl+return"},
        {"ctrl+backspace", "ctrl+delete", "ctrl+delete"},
        {"CTRL+F5", "ctrl+f5", "ctrl+f5"},
        {"shift+f5", "shift+f5", "shift+f5"},
        {"shift+h", "shift+h", "shift+h"},
        {"lctrl+h", "lctrl+h", "lctrl+h"},
        {"lctrl+ctrl+h", "ctrl+lctrl+h", "ctrl+lctrl+h"},
        {"rshift+lalt+rcmd+alt+x", "alt+lalt+rcmd+rshift+x", "alt+lalt+rcmd+rshift+x"},
        {"ctrl+\u212a", "ctrl+k", "ctrl+k"},  // the Kelvin sign lower-cases to k
    };
    for (const Case& c : cases) {
        // The assertion that follows has to stop the test on a refused text, because the later
        // lines dereference the result.
        auto chord = KeyChord::parsing(c.text);
        ASSERT_TRUE(chord) << c.text;
        EXPECT_EQ(chord->serialized(), c.serialized) << c.text;
        EXPECT_EQ(chord->identity(), c.identity) << c.text;
        // The stored form must parse back to an equal chord, otherwise a saved chord would change
        // when it is loaded.
        EXPECT_EQ(KeyChord::parsing(chord->serialized()), chord) << c.text;
    }
}

TEST(KeyChord, RefusesWhatIsNotAChord) {
    // Repeats are found after aliases are resolved, so "control+ctrl+h" is refused, whereas
    // "lctrl+ctrl+h" above passes because sided names stay distinct. Spaces around a part are
    // accepted but a tab is not, and "ctrl+plus" fails although "ctrl++" is a chord.
    for (std::string_view text :
         {"", "h", "f5", "ctrl+", "+h", "++", "ctrl+++", "ctrl++h", "ctrl+ctrl+h",
          "control+ctrl+h", "hyper+h", "ctrl+plus", "ctrl\t+h", "ctrl+h+", "ctrl+alt",
          "fn+h", "ctrl+\u00e9"}) {
        EXPECT_FALSE(KeyChord::parsing(text)) << text;
    }
}

TEST(KeyChord, PrimaryModifiersKeycapsAndSpokenNames) {
    // Dereferences without a check, so use it only with texts that parse.
    auto chord = [](std::string_view text) { return *KeyChord::parsing(text); };
    EXPECT_TRUE(chord("ctrl+alt+h").hasPrimaryModifier());
    EXPECT_FALSE(chord("shift+h").hasPrimaryModifier());
    EXPECT_FALSE(chord("shift+f5").hasPrimaryModifier());
    EXPECT_TRUE(chord("lshift+h").hasPrimaryModifier());
    EXPECT_NE(chord("lctrl+h"), chord("ctrl+h"));
    EXPECT_NE(chord("lctrl+h").identity(), chord("ctrl+h").identity());

    EXPECT_EQ(chord("Ctrl + Alt + H").keycaps(), (Labels{"\u2303", "\u2325", "H"}));
    // Labels put shift before cmd, unlike the stored order, where cmd comes first.
    EXPECT_EQ(chord("shift+cmd+ctrl+LeftArrow").keycaps(), (Labels{"\u2303", "\u21e7", "\u2318", "\u2190"}));
    EXPECT_EQ(chord("ctrl+alt+cmd+shift+left").keycaps(),
              (Labels{"\u2303", "\u2325", "\u21e7", "\u2318", "\u2190"}));
    EXPECT_EQ(chord("lctrl+h").keycaps(), (Labels{"\u2303", "H"}));
    // Sided modifiers share the symbols of the plain ones but follow them: plain shift is drawn
    // first, then lctrl and rcmd.
    EXPECT_EQ(chord("rcmd+lctrl+shift+x").keycaps(), (Labels{"\u21e7", "\u2303", "\u2318", "X"}));
    EXPECT_EQ(chord("ctrl+space").keycaps(), (Labels{"\u2303", "Space"}));
    EXPECT_EQ(chord("ctrl+minus").keycaps(), (Labels{"\u2303", "\u2212"}));
    EXPECT_EQ(chord("ctrl+f5").keycaps(), (Labels{"\u2303", "F5"}));
    EXPECT_EQ(chord("ctrl+1").keycaps(), (Labels{"\u2303", "1"}));

    EXPECT_EQ(chord("Ctrl + Alt + H").spokenName(), "Control Option H");
    // Modifier symbols become words, while an arrow key keeps its symbol.
    EXPECT_EQ(chord("cmd+shift+up").spokenName(), "Shift Command \u2191");
    EXPECT_EQ(KeyChord::spokenName(Labels{"\u2303", "Space"}), "Control Space");
    // U+2066 and U+2069 isolate the labels left to right, so surrounding right-to-left text cannot
    // reorder them.
    EXPECT_EQ(chord("ctrl+alt+h").inlineKeycaps(), "\u2066\u2303\u2325H\u2069");
}

TEST(KeyChord, MemberwiseInitialiserOnlySortsTheModifiers) {
    KeyChord chord({"shift", "ctrl"}, "a");
    EXPECT_EQ(chord.modifiers(), (Labels{"ctrl", "shift"}));
    EXPECT_EQ(chord.serialized(), "ctrl+shift+a");
}

TEST(KeyCatalog, TablesAndCanonicalNames) {
    // Equal sizes for the entries and both maps mean that no key code and no name occurs twice; a
    // duplicate would make one map smaller.
    EXPECT_EQ(KeyCatalog::entries().size(), 73u);
    EXPECT_EQ(KeyCatalog::namesByKeyCode().size(), 73u);
    EXPECT_EQ(KeyCatalog::keyCodesByName().size(), 73u);
    EXPECT_EQ(KeyCatalog::characterAliases().size(), 18u);
    EXPECT_EQ(KeyCatalog::symbols().size(), 37u);
    EXPECT_EQ(KeyCatalog::functionKeys().size(), 12u);
    EXPECT_EQ(KeyCatalog::keyCodesByName().at("f1"), 122);
    EXPECT_EQ(KeyCatalog::keyCodesByName().at("forwarddelete"), 117);
    EXPECT_EQ(KeyCatalog::namesByKeyCode().at(53), "escape");
    EXPECT_FALSE(KeyCatalog::namesByKeyCode().contains(10));
    // Together with the equal sizes, this shows that codes and names map one to one in both
    // directions.
    for (const auto& [code, name] : KeyCatalog::namesByKeyCode()) {
        EXPECT_EQ(KeyCatalog::keyCodesByName().at(name), code);
    }
    EXPECT_EQ(KeyCatalog::canonicalKey("LeftArrow"), "left");
    EXPECT_EQ(KeyCatalog::canonicalKey("="), "equal");
    EXPECT_EQ(KeyCatalog::canonicalKey("F5"), "f5");
    EXPECT_EQ(KeyCatalog::canonicalKey("`"), "grave");
    EXPECT_EQ(KeyCatalog::canonicalKey("plus"), std::nullopt);
    EXPECT_EQ(KeyCatalog::canonicalKey(""), std::nullopt);
}

TEST(HotKeyCode, SidedModifiersSetTheirPlainBitsAndABareKeyIsRefused) {
    struct Case {
        std::string_view chord;
        std::optional<HotKeyCode> code;
    };
    // Left and right names set the same bit as the plain modifier, so "lctrl+rctrl+h" ends with
    // kControl alone. The side is lost in the code, although the chords themselves compare as
    // different.
    const std::vector<Case> cases = {
        {"ctrl+alt+slash", HotKeyCode{44, HotKeyCode::kControl | HotKeyCode::kOption}},
        {"cmd+shift+space", HotKeyCode{49, HotKeyCode::kCommand | HotKeyCode::kShift}},
        {"lctrl+h", HotKeyCode{4, HotKeyCode::kControl}},
        {"rcmd+lalt+z", HotKeyCode{6, HotKeyCode::kCommand | HotKeyCode::kOption}},
        {"lctrl+rctrl+h", HotKeyCode{4, HotKeyCode::kControl}},
        {"shift+f5", HotKeyCode{96, HotKeyCode::kShift}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HotKeyCode::of(*KeyChord::parsing(c.chord)), c.code) << c.chord;
    }
    // Parsing refuses both of these chords, so the constructor, which does not validate, has to
    // build them.
    EXPECT_EQ(HotKeyCode::of(KeyChord({}, "h")), std::nullopt);
    EXPECT_EQ(HotKeyCode::of(KeyChord({"ctrl"}, "nokey")), std::nullopt);
}

}  // namespace
}  // namespace korvix_app::keys
