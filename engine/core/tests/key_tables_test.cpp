/*
 * Checks how modifier words and key names turn into bit masks and key codes. Modifier text goes
 * through parse_modifiers into a mask, and modifiers_match compares a binding's mask with that of
 * a key press. Key names go through find_key_code, which asks a keymap first and the fixed tables
 * after it; generate_virtual_keymap builds that keymap from a keyboard layout. The layouts come
 * from objects made in the tests, so the results do not depend on the keyboard set on the machine.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/key_codes.h"
#include "engine/core/keyboard_layout.h"
#include "engine/core/modifier_mask.h"

namespace korvix_engine::config {
namespace {

TEST(ParseModifiers, WordsCombineAndTheFirstBadWordIsNamed) {
    struct Case {
        std::string text;
        std::uint16_t bits;
    };
    // Each side of a modifier has its own bit and a sideless word sets both: ctrl is 0x0C0 and alt
    // is 0x003, so "ctrl + alt" gives 0x0C3. A repeated word adds nothing, which is why "alt+alt"
    // stays 0x003.
    const std::vector<Case> good = {
        {"ctrl + alt", 0x0C3}, {" lcmd ", 0x010}, {"fn+cmd", 0x130}, {"shift", 0x00C},
        {"lalt+ralt", 0x003},  {"alt+alt", 0x003}, {"rshift + rctrl + lctrl", 0x0C8},
        {"\tctrl\n+\u3000alt", 0x0C3},  // any white space around a word
    };
    for (const auto& c : good) {
        SCOPED_TRACE(c.text);
        const auto mask = parse_modifiers(c.text);
        ASSERT_TRUE(mask) << mask.error().message;
        EXPECT_EQ(mask->bits(), c.bits);
    }

    const std::string prefix = "korvix_engine::config::parse_modifiers: Invalid modifier: ";
    // Words are case-sensitive and "option" or "command" are not accepted as synonyms. A missing
    // word, as in "ctrl++alt", is reported as empty text. "ctrl+Alt+bogus" has two bad words and
    // the leftmost one is named.
    const std::vector<std::pair<std::string, std::string>> bad = {
        {"Ctrl", "Ctrl"}, {"", ""}, {"ctrl++alt", ""}, {"ctrl+", ""}, {"option", "option"},
        {"ctrl + command", "command"}, {"ctrl+Alt+bogus", "Alt"},
        {"ctrl + al\nt", "al\\nt"},  // user text stays on one line
    };
    for (const auto& [text, word] : bad) {
        SCOPED_TRACE(text);
        const auto mask = parse_modifiers(text);
        ASSERT_FALSE(mask);
        EXPECT_EQ(mask.error().message, prefix + word);
    }
}

TEST(ModifiersMatch, SidelessBindingsTakeEitherKeyAndFnMustBeEqual) {
    using M = ModifierMask;
    struct Case {
        M binding;
        M press;
        bool match;
    };
    // A press fits when every kind in the binding has at least one allowed side down and nothing
    // outside the binding is down. Fn has no sides, so it has to be present in both masks or in
    // neither.
    const std::vector<Case> cases = {
        {M::ALT, M::LALT, true},
        {M::ALT, M::RALT, true},
        {M::ALT, M::ALT, true},
        {M::LALT, M::LALT, true},
        {M::LALT, M::RALT, false},
        {M::LALT, M::ALT, false},  // the right key is outside the binding
        {M::CTRL | M::ALT, M::LCTRL | M::RALT, true},
        {M::CTRL | M::ALT, M::LCTRL, false},  // alt missing
        {M::CTRL, M::LCTRL | M::LSHIFT, false},  // an extra kind
        {M{}, M{}, true},
        {M{}, M::LCMD, false},
        {M::FN | M::CMD, M::FN | M::RCMD, true},
        {M::CMD, M::FN | M::RCMD, false},
        {M::FN | M::CMD, M::RCMD, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.binding.bits() << " vs " << c.press.bits());
        EXPECT_EQ(modifiers_match(c.binding, c.press), c.match);
    }
}

TEST(KeyTables, HoldTheirKeysOnceEach) {
    EXPECT_EQ(layout_dependent_keys().size(), 66u);
    EXPECT_EQ(layout_independent_keys().size(), 49u);
    // The sets span both tables, so a name or code found in one table and again in the other fails
    // just like a repeat within one table.
    std::set<std::string_view> names;
    std::set<KeyCode> codes;
    for (const auto table : {layout_dependent_keys(), layout_independent_keys()}) {
        for (const auto& key : table) {
            EXPECT_TRUE(names.insert(key.name).second) << key.name;
            EXPECT_TRUE(codes.insert(key.code).second) << key.name;
        }
    }
    EXPECT_EQ(layout_dependent_keys().front().name, "a");
    EXPECT_EQ(layout_dependent_keys().back().code, 92);
    EXPECT_EQ(layout_independent_keys().back().name, "uparrow");
}

TEST(FindKeyCode, AliasesThenKeymapThenFixedTables) {
    const VirtualKeymap empty;
    struct Case {
        std::string name;
        std::optional<KeyCode> code;
    };
    // With an empty keymap only aliases and the fixed tables can answer. Names are case-sensitive,
    // so "F13" and "Left" find nothing, and "-" has no alias to "minus" as "=" has to "equal".
    const std::vector<Case> cases = {
        {"left", 123}, {"leftarrow", 123}, {"right", 124}, {"up", 126}, {"down", 125},
        {"=", 24},     {"equal", 24},      {"f13", 105},   {"F13", std::nullopt},
        {"keypad9", 92}, {"z", 6},         {"return", 36}, {"", std::nullopt},
        {"-", std::nullopt}, {"Left", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(find_key_code(c.name, empty), c.code);
    }

    // A keymap entry wins over the fixed tables, and the first entry with the name counts.
    const VirtualKeymap keymap = {{"z", 16}, {".", 47}, {"z", 6}, {"equal", 99}};
    EXPECT_EQ(find_key_code("z", keymap), 16);
    // "=" becomes "equal" before any search, so a keymap can still claim it by that name.
    EXPECT_EQ(find_key_code("=", keymap), 99);
    // No keymap entry is named "x", so the fixed table answers with 7: a keymap adds to the tables
    // and does not replace them.
    EXPECT_EQ(find_key_code("x", keymap), 7);
}

TEST(GenerateVirtualKeymap, FollowsTheCurrentLayout) {
    struct Case {
        const char* layout;
        TableKeyboardLayout (*make)();
        std::vector<std::pair<std::string, std::optional<KeyCode>>> lookups;
    };
    // Single characters are answered by the keymap, so German swaps "z" and "y" to 16 and 6. A
    // word such as "minus" is not a typed character and still finds 27 in the fixed table,
    // although that key types "ß" there.
    const std::vector<Case> cases = {
        {"US", us_keyboard_layout,
         {{"z", 6}, {"y", 16}, {"'", 39}, {"=", 24}, {".", 47}, {"1", 18}, {"a", 0}}},
        {"German", german_keyboard_layout,
         {{"z", 16}, {"y", 6}, {"ö", 41}, {"-", 44}, {"minus", 27}, {"section", 10}, {"ß", 27}}},
        {"French", french_keyboard_layout,
         // Digits need shift on the number row, so the keypad digit is the key typing "1".
         {{"a", 12}, {"q", 0}, {"m", 41}, {"é", 19}, {"1", 83}, {"=", 24}, {",", 46}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        FixedKeyboardLayoutService service(std::make_shared<TableKeyboardLayout>(c.make()));
        const auto keymap = generate_virtual_keymap(service);
        ASSERT_TRUE(keymap);
        // Every key keeps its entry even when two keys type the same character. On the US layout
        // the number row and the keypad both type "1", and the lookup gives 18 because the first
        // entry counts.
        EXPECT_EQ(keymap->size(), layout_dependent_keys().size());
        for (const auto& [name, code] : c.lookups) {
            SCOPED_TRACE(name);
            EXPECT_EQ(find_key_code(name, *keymap), code);
        }
    }
}

TEST(GenerateVirtualKeymap, LeavesOutFailedKeysAndReportsAnUnreadableLayout) {
    auto layout = std::make_shared<TableKeyboardLayout>(german_keyboard_layout());
    // Key 16 is the one that types "z" on the German layout. Its failure must cost only its own
    // entry, not the whole keymap.
    layout->fail_translation_of(16);
    FixedKeyboardLayoutService service(layout);
    const auto keymap = generate_virtual_keymap(service);
    ASSERT_TRUE(keymap);
    EXPECT_EQ(keymap->size(), layout_dependent_keys().size() - 1);
    EXPECT_EQ(keymap->front(), (KeymapEntry{"a", 0}));
    // Key 16 is gone, so "z" falls back to the fixed table.
    EXPECT_EQ(find_key_code("z", *keymap), 6);
    // This 6 still comes from the keymap, since key 6 types "y" on the German layout. Both names
    // now lead to the same code.
    EXPECT_EQ(find_key_code("y", *keymap), 6);

    FixedKeyboardLayoutService unreadable(nullptr);
    const auto none = generate_virtual_keymap(unreadable);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message,
              "korvix_engine::config::generate_virtual_keymap: problem fetching current virtual "
              "keyboard layout.");
    // One read, so a layout that cannot be fetched is not tried again within the call.
    EXPECT_EQ(unreadable.layout_reads(), 1);
    // A caller can carry on with an empty keymap after the failure; names then resolve through the
    // fixed tables.
    EXPECT_EQ(find_key_code("z", none.value_or(VirtualKeymap{})), 6);
}

}  // namespace
}  // namespace korvix_engine::config
