/*
 * Checks whether a chord collides with the system shortcuts for switching input sources. A fake
 * reader supplies the system settings; entries it lacks fall back to built-in defaults. The number
 * of enabled sources decides first, because with one source or an unknown count nothing clashes.
 */
#include "app/core/catalog/input_source_shortcuts.h"

#include <gtest/gtest.h>

#include <map>

namespace korvix_app::catalog {
namespace {

// Starts with no stored entries and two sources, the state in which the defaults apply.
struct FakeShortcutReader final : SystemShortcutReading {
    std::map<int, SymbolicHotKey> hotKeys;
    std::optional<int> sources = 2;
    std::optional<SymbolicHotKey> symbolicHotKey(int id) const override {
        auto found = hotKeys.find(id);
        if (found == hotKeys.end()) return std::nullopt;
        return found->second;
    }
    std::optional<int> enabledInputSourceCount() const override { return sources; }
};

std::optional<int> clashID(std::string_view chord, const FakeShortcutReader& reader) {
    auto clash = InputSourceShortcuts::clash(*keys::KeyChord::parsing(chord), reader);
    return clash ? std::optional<int>(clash->hotKeyID) : std::nullopt;
}

TEST(InputSourceShortcutsClash, DefaultsApplyOnlyWithTwoKeyboardSources) {
    FakeShortcutReader reader;
    auto next = InputSourceShortcuts::clash(*keys::KeyChord::parsing("ctrl+alt+space"), reader);
    ASSERT_TRUE(next);
    EXPECT_EQ(*next, (InputSourceShortcuts::Clash{61, "Select next input source"}));
    EXPECT_EQ(clashID("alt+ctrl+space", reader), 61);
    EXPECT_EQ(clashID("ctrl+space", reader), 60);
    // The suggested replacement must itself be free of clashes, or offering it would solve
    // nothing.
    EXPECT_EQ(clashID(InputSourceShortcuts::replacementOverview, reader), std::nullopt);
    EXPECT_EQ(clashID("lctrl+alt+space", reader), std::nullopt);  // a sided modifier is another chord

    reader.sources = 1;
    EXPECT_EQ(clashID("ctrl+alt+space", reader), std::nullopt);
    reader.sources = std::nullopt;
    EXPECT_EQ(clashID("ctrl+alt+space", reader), std::nullopt);
}

TEST(InputSourceShortcutsClash, ReadEntriesReplaceTheDefaults) {
    FakeShortcutReader reader;
    // The values are the enabled flag, the key code and the modifier mask. 49 is space, and
    // 0xC0000 is control (0x40000) plus option (0x80000).
    reader.hotKeys[61] = {false, 49, 0xC0000};
    EXPECT_EQ(clashID("ctrl+alt+space", reader), std::nullopt);  // switched off

    reader.hotKeys[61] = {true, 49, 0x140000};  // moved to control+command+space
    EXPECT_EQ(clashID("ctrl+alt+space", reader), std::nullopt);
    EXPECT_EQ(clashID("ctrl+cmd+space", reader), 61);

    // Row 60 is looked at before row 61, so it is the one reported.
    reader.hotKeys[60] = {true, 49, 0x140000};  // both rows on one chord: the first wins
    EXPECT_EQ(clashID("ctrl+cmd+space", reader), 60);

    reader.hotKeys[60] = {true, 10, 0x40000};  // a key code without a name never clashes
    reader.hotKeys[61] = {true, 70000, 0x40000};
    EXPECT_EQ(clashID("ctrl+space", reader), std::nullopt);
}

TEST(SymbolicHotKeyChord, ModifierBitsAndKeyCodes) {
    // The chord is built even for a disabled entry; the enabled flag matters only to the clash
    // check.
    EXPECT_EQ(SymbolicHotKey({false, 49, 0x40000}).chord()->serialized(), "ctrl+space");
    // The extra bit 0x100 is no modifier known here and is ignored.
    EXPECT_EQ(SymbolicHotKey({true, 49, 0x40100}).chord()->serialized(), "ctrl+space");
    EXPECT_EQ(SymbolicHotKey({true, 4, 0x1E0000}).chord()->serialized(), "ctrl+alt+cmd+shift+h");
    // A system entry may lack modifiers, although parsing a bare key as a chord text is refused.
    auto escape = SymbolicHotKey({true, 53, 0}).chord();
    ASSERT_TRUE(escape);
    EXPECT_TRUE(escape->modifiers().empty());
    EXPECT_EQ(escape->key(), "escape");
    EXPECT_FALSE(SymbolicHotKey({true, -1, 0x40000}).chord());
    EXPECT_FALSE(SymbolicHotKey({true, 65535, 0x40000}).chord());
    // Cutting the code to 16 bits would turn 65540 into 4, the code of "h", and report a false
    // clash.
    EXPECT_FALSE(SymbolicHotKey({true, 65536 + 4, 0x40000}).chord());  // not wrapped onto "h"
}

}  // namespace
}  // namespace korvix_app::catalog
