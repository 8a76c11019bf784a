/*
 * Tests for recording, checking and editing chords, mostly run against the real catalog defaults,
 * so a change to those defaults can break expectations here. The recorder is driven with raw key
 * codes and modifier flags, the other parts with chord text. Many cases spell one chord in two
 * ways to pin down that comparison goes by identity, and several use text that does not parse to
 * show how it is carried along or ignored.
 */
#include "app/core/catalog/chord_checker.h"
#include "app/core/catalog/chord_recorder.h"
#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/catalog/shortcut_editing.h"
#include "app/core/catalog/system_shortcuts.h"

#include <gtest/gtest.h>

namespace korvix_app::catalog {
namespace {

using Binding = settings::ShortcutBinding;
using Recording = ChordRecording;

// Returns the key of the first binding of the action. A missing binding is recorded as a failure,
// so a test that expects the empty key cannot pass merely because the action is absent.
std::string keyFor(const std::vector<Binding>& bindings, std::string_view action) {
    for (const auto& binding : bindings)
        if (binding.action == action) return binding.key;
    ADD_FAILURE() << "no binding for " << action;
    return {};
}

keys::KeyChord chord(std::string_view text) {
    auto parsed = keys::KeyChord::parsing(text);
    EXPECT_TRUE(parsed) << text;
    // EXPECT_TRUE does not stop the test, so a bare "a" stands in to keep the rest running after a
    // failed parse.
    return parsed.value_or(keys::KeyChord({}, "a"));
}

TEST(ChordRecorderInterpret, KeyPressesBecomeChordsRefusalsOrCancel) {
    // macOS virtual key codes, which name key positions rather than characters.
    constexpr std::uint16_t h = 4, f5 = 96, escape = 53, keypadOne = 83;
    struct Case {
        std::uint16_t code;
        bool control, option, command, shift;
        Recording expected;
    };
    // Shift alone is enough for f5 but not for h or escape, and plain escape cancels while
    // ctrl+escape is a chord. The keypad key is refused even with ctrl and alt held, so its
    // refusal is about the key and not the modifiers.
    const Case cases[] = {
        {h, true, true, false, false, {Recording::Chord{"ctrl+alt+h"}}},
        {h, true, true, true, true, {Recording::Chord{"ctrl+alt+cmd+shift+h"}}},
        {h, false, false, false, true, {Recording::Invalid{Recording::Issue::needsModifier}}},
        {h, false, false, false, false, {Recording::Invalid{Recording::Issue::needsModifier}}},
        {f5, false, false, false, false, {Recording::Invalid{Recording::Issue::needsModifier}}},
        {f5, false, false, false, true, {Recording::Chord{"shift+f5"}}},
        {f5, false, false, true, false, {Recording::Chord{"cmd+f5"}}},
        {escape, false, false, false, false, {Recording::Cancel{}}},
        {escape, false, false, false, true, {Recording::Invalid{Recording::Issue::needsModifier}}},
        {escape, true, false, false, false, {Recording::Chord{"ctrl+escape"}}},
        {keypadOne, true, true, false, false, {Recording::Invalid{Recording::Issue::unsupportedKey}}},
        {0xFFFF, false, false, false, false, {Recording::Invalid{Recording::Issue::unsupportedKey}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        EXPECT_EQ(ChordRecorder::interpret(c.code, c.control, c.option, c.command, c.shift), c.expected);
    }
}

TEST(SystemShortcutsKnown, IdentitiesOfTheWellKnownShortcuts) {
    const auto& known = SystemShortcuts::known();
    // 24 listed shortcuts plus ctrl+1 to ctrl+9. Adding a row to the table means raising this
    // number.
    EXPECT_EQ(known.size(), 33u);
    // The keys from here on are identities, with the modifiers in the order alt, cmd, ctrl,
    // whatever order the table was written in.
    EXPECT_EQ(known.at("alt+cmd+h"), "Hide Others");
    EXPECT_EQ(known.at("cmd+ctrl+q"), "Lock screen");
    EXPECT_EQ(known.at("alt+cmd+ctrl+8"), "Invert colors");
    EXPECT_EQ(known.at("ctrl+1"), "Switch to a Desktop");
    EXPECT_EQ(SystemShortcuts::name(chord("Shift+Cmd+3")), "Screenshot");
    EXPECT_FALSE(SystemShortcuts::name(chord("lcmd+q")));
}

TEST(ChordCheckerWarnings, InTheirOrderAgainstTheDefaults) {
    using W = ChordWarning;
    const auto& defaults = ShortcutCatalog::defaultBindings();
    const std::map<std::string, std::string, std::less<>> none;

    auto onCenter = ChordChecker::warnings(chord("ctrl+alt+h"), "center", defaults, none);
    // ctrl+alt+h is a default of focus-left, hence the duplicate; ctrl+alt is also the VoiceOver
    // modifier pair, hence the second warning. Only the duplicate blocks saving.
    EXPECT_EQ(onCenter, (std::vector<W>{{W::Duplicate{"focus-left"}}, {W::VoiceOver{}}}));
    EXPECT_TRUE(onCenter[0].blocksSaving());
    EXPECT_FALSE(onCenter[1].blocksSaving());
    // An action's own chord is no duplicate of itself, even when spelled in another order.
    EXPECT_EQ(ChordChecker::warnings(chord("alt+ctrl+h"), "focus-left", defaults, none),
              (std::vector<W>{{W::VoiceOver{}}}));
    EXPECT_EQ(ChordChecker::warnings(chord("alt+cmd+h"), "center", defaults, none),
              (std::vector<W>{{W::System{"Hide Others"}}}));
    EXPECT_EQ(ChordChecker::warnings(chord("ctrl+3"), "center", defaults, none),
              (std::vector<W>{{W::System{"Switch to a Desktop"}}}));
    // Left-sided modifiers give another identity, so neither the focus-left duplicate nor the
    // VoiceOver warning appears.
    EXPECT_TRUE(ChordChecker::warnings(chord("lctrl+lalt+h"), "center", defaults, none).empty());

    // Reserved before system; one duplicate per binding even when it holds the chord twice.
    const std::vector<Binding> bindings = {{"stack", "cmd+h; cmd+h"}, {"unstack", "junk;cmd+h"}};
    const std::map<std::string, std::string, std::less<>> reserved = {{"cmd+h", "Profile Work"}};
    // The unparseable "junk" ahead of cmd+h in unstack does not hide the chord behind it.
    EXPECT_EQ(ChordChecker::warnings(chord("cmd+h"), "center", bindings, reserved),
              (std::vector<W>{{W::Duplicate{"stack"}},
                              {W::Duplicate{"unstack"}},
                              {W::Reserved{"Profile Work"}},
                              {W::System{"Hide application"}}}));
}

TEST(ChordCheckerDuplicates, ByIdentityInBindingOrder) {
    // No two defaults share a chord. ShortcutEditing::completing depends on this, because it
    // checks defaults against the given list and not against each other.
    EXPECT_TRUE(ChordChecker::duplicates(ShortcutCatalog::defaultBindings()).empty());
    const std::vector<Binding> bindings = {
        {"stack", "ctrl+alt+x"}, {"unstack", "alt+ctrl+x;nonsense"}, {"center", "cmd+k;CMD+K"}, {"pause", "nonsense"}};
    // The map is keyed by identity. Unlike the warnings, it names an action once per occurrence,
    // so center appears twice for its two spellings of cmd+k. "nonsense" is held by two bindings
    // but does not parse, so it is not reported.
    EXPECT_EQ(ChordChecker::duplicates(bindings),
              (std::map<std::string, std::vector<std::string>>{{"alt+ctrl+x", {"stack", "unstack"}},
                                                               {"cmd+k", {"center", "center"}}}));
}

TEST(ShortcutEditingSetting, ReplacesAppendsAndDropsRepeats) {
    const auto& defaults = ShortcutCatalog::defaultBindings();
    EXPECT_EQ(keyFor(ShortcutEditing::setting("ctrl+alt+x", std::nullopt, "center", defaults), "center"),
              "ctrl+alt+c;ctrl+alt+x");
    // Index 0 replaces the only chord, while 7 and -1 below lie outside the list and append, just
    // as no index does.
    EXPECT_EQ(keyFor(ShortcutEditing::setting("ctrl+alt+x", 0, "center", defaults), "center"), "ctrl+alt+x");
    EXPECT_EQ(keyFor(ShortcutEditing::setting("ctrl+alt+x", 7, "center", defaults), "center"),
              "ctrl+alt+c;ctrl+alt+x");
    EXPECT_EQ(keyFor(ShortcutEditing::setting("ctrl+alt+x", -1, "center", defaults), "center"),
              "ctrl+alt+c;ctrl+alt+x");
    // focus-left starts as "ctrl+alt+h;ctrl+alt+left". Replacing index 1 gives ctrl+alt+h twice,
    // and the repeat goes, leaving one chord.
    EXPECT_EQ(keyFor(ShortcutEditing::setting("ctrl+alt+h", 1, "focus-left", defaults), "focus-left"), "ctrl+alt+h");
    // Same chord written another way is a repeat; unparseable text repeats by its text.
    EXPECT_EQ(keyFor(ShortcutEditing::setting("alt+ctrl+c", std::nullopt, "center", defaults), "center"),
              "ctrl+alt+c");
    // Splitting trims blanks and skips empty parts, giving junk, ctrl+alt+c, junk. After cmd+1 is
    // appended the second junk is dropped; stack is not the edited action and keeps its key.
    const std::vector<Binding> odd = {{"center", " junk ;; ctrl+alt+c ; junk"}, {"stack", "x"}};
    EXPECT_EQ(ShortcutEditing::setting("cmd+1", std::nullopt, "center", odd),
              (std::vector<Binding>{{"center", "junk;ctrl+alt+c;cmd+1"}, {"stack", "x"}}));
    // No binding for the action: nothing changes, nothing is added.
    EXPECT_EQ(ShortcutEditing::setting("cmd+1", 0, "pause", odd), odd);
}

TEST(ShortcutEditingRemoving, TakesOneChordOffAndTidiesTheKey) {
    const auto& defaults = ShortcutCatalog::defaultBindings();
    EXPECT_EQ(keyFor(ShortcutEditing::removing(0, "focus-left", defaults), "focus-left"), "ctrl+alt+left");
    auto withoutCenter = ShortcutEditing::removing(0, "center", defaults);
    // Taking off the last chord leaves the binding in the list, so completing() still sees the
    // action as present and does not restore its default.
    EXPECT_EQ(withoutCenter.size(), defaults.size());
    EXPECT_EQ(keyFor(withoutCenter, "center"), "");
    // An index out of range removes nothing, yet the key is still split and joined again, which
    // turns " a ;; b " into "a;b".
    EXPECT_EQ(ShortcutEditing::removing(5, "center", {{"center", " a ;; b "}}), (std::vector<Binding>{{"center", "a;b"}}));
    EXPECT_EQ(ShortcutEditing::removing(-1, "center", {{"center", "a;b"}}), (std::vector<Binding>{{"center", "a;b"}}));
}

TEST(ShortcutEditingCompleting, AddsMissingActionsWithoutTakingUsedChords) {
    // With nothing stored, every default survives, in catalog order and with its key text
    // unchanged.
    EXPECT_EQ(ShortcutEditing::completing({}), ShortcutCatalog::defaultBindings());

    auto completed = ShortcutEditing::completing({{"center", "ctrl+alt+h"}});
    // The one stored binding plus the other 52 catalog actions. Stored bindings come first, so
    // center leads here although the catalog begins with focus-left.
    ASSERT_EQ(completed.size(), 53u);
    EXPECT_EQ(completed[0], (Binding{"center", "ctrl+alt+h"}));
    // ctrl+alt+h is taken by center, so only the arrow chord of focus-left remains.
    EXPECT_EQ(completed[1], (Binding{"focus-left", "ctrl+alt+left"}));
    EXPECT_EQ(completed.back().action, "move-to-workspace-9");

    // Unknown actions, repeats and empty keys pass through; an action whose
    // defaults are all taken gets the empty key.
    const std::vector<Binding> stored = {{"zoom", "ctrl+alt+c"}, {"pause", ""}, {"pause", "cmd+p"}};
    auto result = ShortcutEditing::completing(stored);
    // The two pause bindings cover one catalog action and zoom covers none, so 53 - 1 = 52 are
    // added after the three stored ones.
    ASSERT_EQ(result.size(), 3u + 52u);
    EXPECT_EQ(std::vector<Binding>(result.begin(), result.begin() + 3), stored);
    // zoom already uses ctrl+alt+c, the only default of center. That zoom is not a catalog action
    // makes no difference: its chord counts as used.
    EXPECT_EQ(keyFor(std::vector<Binding>(result.begin() + 3, result.end()), "center"), "");
}

}  // namespace
}  // namespace korvix_app::catalog
