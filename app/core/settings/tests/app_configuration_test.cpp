/*
 * Tests where a configuration gets its values: the defaults, JSON text, the shortcut catalog that
 * completes stored bindings, and the gap presets. The reading cases go through
 * readConfiguration(), which parses a text and decodes it without validating, so out-of-range
 * numbers come through and a refusal is about JSON types, words or missing fields. Expected values
 * are spelled out, so a changed default, key or error path shows up here.
 */
#include "app/core/settings/app_configuration.h"

#include <gtest/gtest.h>

#include "app/core/catalog/shortcut_catalog.h"
#include "app/core/keys/key_chord.h"
#include "base/json/writer.h"

namespace korvix_app::settings {
namespace {

// Parser and decoder errors come back the same way; dereferencing the result unchecked, as several
// tests do, presumes a text that reads successfully.
coding::Decoded<AppConfiguration> readConfiguration(std::string_view text) {
    auto document = coding::parseDocument(text);
    if (!document) return korvix::fail(std::move(document).error());
    return AppConfiguration::decode(*document);
}

TEST(AppConfiguration, DefaultsAreTheTablesValues) {
    const AppConfiguration c;
    EXPECT_EQ(c.axis, LayoutAxis::horizontal);
    EXPECT_EQ(c.layoutMode, LayoutMode::strip);
    EXPECT_EQ(c.layoutSlots, 4);
    EXPECT_EQ(c.gap, 12);
    EXPECT_EQ(c.animationMilliseconds, 180);
    EXPECT_EQ(c.centerMode, CenterMode::overflow);
    EXPECT_EQ(c.gestureFingers, 3);
    EXPECT_TRUE(c.snapToWindows);
    EXPECT_TRUE(c.modifierScroll);
    EXPECT_EQ(c.dragModifier, DragModifier::controlCommand);
    EXPECT_EQ(c.borderColor, "#9CD7B5");
    EXPECT_EQ(c.newWindowWidth, 0.667);
    EXPECT_EQ(c.shortcuts, catalog::ShortcutCatalog::defaultBindings());
    EXPECT_EQ(c.shortcuts.size(), catalog::ShortcutCatalog::actionNames().size());
    EXPECT_TRUE(c.validated());
}

TEST(AppConfiguration, ReadingIsLenientAboutMissingKeysAndStrictAboutTypes) {
    EXPECT_EQ(*readConfiguration("{}"), AppConfiguration());
    // A null counts as a missing key, so gap keeps its default of 12, and the unknown key "future"
    // is ignored.
    EXPECT_EQ(readConfiguration(R"({"gap": null, "future": {"x": 1}})")->gap, 12);
    EXPECT_EQ(readConfiguration(R"({"gap": 500})")->gap, 500);  // validation refuses it later
    // 3.0 is a whole number and reads as 3; the 2.5 in the table below has a fraction and fails.
    EXPECT_EQ(readConfiguration(R"({"layoutSlots": 3.0})")->layoutSlots, 3);

    struct Failing {
        std::string_view json;
        std::string_view path;
    };
    // The path names the refused value, with map keys after a dot and list positions in brackets.
    // A missing required field has no value to name, so the path stops at the object lacking it: a
    // rule with only a bundleIdentifier gives rules[0]. A document that is no object fails at the
    // root, the empty path.
    for (const Failing& f : std::initializer_list<Failing>{
             {R"({"gap": "12"})", "gap"},
             {R"({"axis": 1})", "axis"},
             {R"({"layoutSlots": 2.5})", "layoutSlots"},
             {R"({"gestureFingers": 3.5})", "gestureFingers"},
             {R"({"centerMode": "sometimes"})", "centerMode"},
             {R"({"layoutMode": "Strip"})", "layoutMode"},
             {R"({"displayAxes": {"1": "diagonal"}})", "displayAxes.1"},
             {R"({"workspaceLayouts": {"1:2": {"mode": "grid"}}})", "workspaceLayouts.1:2"},
             {R"({"enabledDisplays": {"1": "yes"}})", "enabledDisplays.1"},
             {R"({"rules": {}})", "rules"},
             {R"({"rules": [{"bundleIdentifier": "a"}]})", "rules[0]"},
             {R"({"shortcuts": [{"action": "focus-left"}]})", "shortcuts[0]"},
             {R"({"dragModifier": 5})", "dragModifier"},
             {"[]", ""},
         }) {
        auto read = readConfiguration(f.json);
        ASSERT_FALSE(read) << f.json;
        EXPECT_EQ(read.error().path, f.path) << f.json;
    }
}

// Unlike centerMode or layoutMode, an unknown word here does not fail the read. Words match
// exactly, so "ctrlalt" becomes the default, and so does "controlCommand", which is the
// enumerator's name and not its stored word "ctrlCmd". A value that is no text still fails, as the
// 5 above shows.
TEST(AppConfiguration, AnUnknownDragModifierWordIsTheDefault) {
    struct Case {
        std::string_view word;
        DragModifier modifier;
    };
    for (const Case& c : std::initializer_list<Case>{{"off", DragModifier::off},
                                                     {"altCmd", DragModifier::optionCommand},
                                                     {"ctrlAlt", DragModifier::controlOption},
                                                     {"controlCommand", DragModifier::controlCommand},
                                                     {"ctrlalt", DragModifier::controlCommand},
                                                     {"", DragModifier::controlCommand}}) {
        // The word goes into the JSON unescaped, so a case must not contain a quote or a
        // backslash.
        const std::string json = R"({"dragModifier": ")" + std::string(c.word) + "\"}";
        EXPECT_EQ(readConfiguration(json)->dragModifier, c.modifier) << c.word;
    }
}

TEST(AppConfiguration, StoredShortcutsAreNormalisedThenCompletedFromTheCatalog) {
    // An empty list gets every action's defaults.
    EXPECT_EQ(readConfiguration(R"({"shortcuts": []})")->shortcuts, catalog::ShortcutCatalog::defaultBindings());

    // For focus-left, lower-casing makes the first two chords equal, so one is kept, and the bare
    // "h" is dropped.
    auto read = readConfiguration(
        R"({"shortcuts": [{"action": "focus-left", "key": "Ctrl+Alt+H;ctrl+alt+h; h"},
                          {"action": "focus-right", "key": "h;shift+h;hyper+x"},
                          {"action": "no-such-action", "key": "shift+F5 ; f5;cmd+alt+ctrl+shift+lcmd+k"}]})");
    ASSERT_TRUE(read);
    const auto& shortcuts = read->shortcuts;
    // Two of the three stored actions are in the catalog, so with N catalog actions the list holds
    // 3 + (N - 2) = N + 1 bindings.
    ASSERT_EQ(shortcuts.size(), catalog::ShortcutCatalog::actionNames().size() + 1);
    EXPECT_EQ(shortcuts[0], (ShortcutBinding{"focus-left", "ctrl+alt+h"}));
    // Every chord dropped: the empty key stays, and the action is not completed.
    EXPECT_EQ(shortcuts[1], (ShortcutBinding{"focus-right", ""}));
    // Unknown actions are kept; a function key needs no primary modifier (but
    // a bare key is no chord); five modifiers are too many.
    EXPECT_EQ(shortcuts[2], (ShortcutBinding{"no-such-action", "shift+f5"}));
    // The rest: catalog order, default chords, less the one the user took.
    std::size_t next = 3;
    for (const auto& info : catalog::ShortcutCatalog::actions()) {
        if (info.action == "focus-left" || info.action == "focus-right") continue;
        ASSERT_LT(next, shortcuts.size());
        EXPECT_EQ(shortcuts[next].action, info.action);
        for (const std::string& chord : shortcuts[next].chords()) {
            // Chords are compared by identity, in which focus-left's ctrl+alt+h is spelled
            // alt+ctrl+h; the stored text would not match this literal.
            EXPECT_NE(keys::KeyChord::parsing(chord)->identity(), "alt+ctrl+h") << info.action;
        }
        ++next;
    }
}

TEST(AppConfiguration, WritingAndReadingBackGivesAnEqualConfiguration) {
    AppConfiguration c;
    c.axis = LayoutAxis::vertical;
    c.layoutMode = LayoutMode::grid;
    c.displayLayouts["1"] = {LayoutMode::columns, 3};
    c.workspaceLayouts["1:7"] = {LayoutMode::grid, 2};
    c.gap = 12.5;
    c.dragModifier = DragModifier::off;
    c.enabledDisplays["2"] = false;
    c.displayAxes["1"] = LayoutAxis::vertical;
    c.workspaceAxes["1:7"] = LayoutAxis::horizontal;
    WindowRule rule;
    rule.id = ids::Uuid::random();
    rule.bundleIdentifier = "com.apple.Safari";
    rule.preferredWidth = 0.5;
    rule.titleRegex = "^Private";
    c.rules.push_back(rule);
    const std::string text = korvix::json::to_compact(c.encode());
    EXPECT_EQ(*readConfiguration(text), c);
    EXPECT_EQ(c.encode().as_object().size(), 26u);  // every key, always
}

TEST(GapPreset, RecognisedOnlyWithoutEdgePadding) {
    AppConfiguration c;
    c.gap = 12;
    EXPECT_EQ(matchingGapPreset(c), GapPreset::comfortable);
    c.edgePadding = 4;
    EXPECT_EQ(matchingGapPreset(c), std::nullopt);
    c.edgePadding = 0;
    c.gap = 0;
    EXPECT_EQ(matchingGapPreset(c), GapPreset::none);
    c.gap = 12.5;
    EXPECT_EQ(matchingGapPreset(c), std::nullopt);

    c.gap = 8;
    // A padding that apply() has to clear: if it stayed at 16, the gap alone would not make the
    // preset recognisable again.
    c.edgePadding = 16;
    apply(GapPreset::roomy, c);
    EXPECT_EQ(c.gap, 24);
    EXPECT_EQ(c.edgePadding, 0);
    // Going there and back for each preset also needs their gaps to differ, since two presets with
    // one gap could not both be recognised.
    for (GapPreset preset : coding::allCases<GapPreset>()) {
        apply(preset, c);
        EXPECT_EQ(matchingGapPreset(c), preset);
    }
    EXPECT_EQ(title(GapPreset::comfortable), "Comfortable");
    EXPECT_EQ(coding::rawValue(GapPreset::roomy), "roomy");
}

}  // namespace
}  // namespace korvix_app::settings
