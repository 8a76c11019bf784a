/*
 * Checks the JSON document that the application writes for the engine. Most tests fill in a
 * configuration, convert it and compare single keys as compact JSON text, which pins down number
 * format and spelling as well as value. The conversions for managed displays, chords and single
 * rules are also called directly, so their edge cases can be listed without a whole document.
 */
#include "app/core/engine_link/engine_document.h"

#include <gtest/gtest.h>

#include "base/json/writer.h"

namespace korvix_app::engine_link {
namespace {

namespace json = korvix::json;
using settings::AppConfiguration;

// An absent key gives a text that is not JSON, so it cannot be mistaken for a key written with an
// empty value.
std::string text(const json::Object& object, std::string_view key) {
    const json::Value* value = object.find(key);
    return value ? json::to_compact(*value) : "<missing>";
}

TEST(EngineDocument, HoldsTheTwentySevenKeysWithTheEnginesSpelling) {
    AppConfiguration c;
    // Fractions are cut toward zero, not rounded: 12.9 becomes 12, 180.9 becomes 180, and -3.7
    // becomes -3 where rounding down would give -4.
    c.gap = 12.9;
    c.edgePadding = -3.7;
    c.animationMilliseconds = 180.9;
    c.borderColor = "#9cd7b5";
    c.dragModifier = settings::DragModifier::optionCommand;
    c.displayAxes = {{"2", settings::LayoutAxis::vertical}};
    c.workspaceLayouts = {{"1:5", {settings::LayoutMode::grid, 3}}};
    // Unlike the gap, a width stays a fractional number in the document, so a whole 1 is written
    // as 1.0.
    c.newWindowWidth = 1;
    const json::Object document = engineDictionary(c, {1, 2});

    EXPECT_EQ(document.size(), 27u);
    EXPECT_EQ(text(document, "schemaVersion"), "2");
    EXPECT_EQ(text(document, "gap"), "12");
    EXPECT_EQ(text(document, "edgePadding"), "-3");
    EXPECT_EQ(text(document, "animationMs"), "180");
    EXPECT_EQ(text(document, "borderColor"), "\"#9CD7B5\"");
    EXPECT_EQ(text(document, "dragModifier"), "\"altCmd\"");
    EXPECT_EQ(text(document, "displayAxes"), R"({"2":"vertical"})");
    EXPECT_EQ(text(document, "workspaceLayouts"), R"({"1:5":{"mode":"grid","slots":3}})");
    EXPECT_EQ(text(document, "displayLayouts"), "{}");
    EXPECT_EQ(text(document, "newWindowWidth"), "1.0");
    EXPECT_EQ(text(document, "enabledDisplays"), "[]");
    EXPECT_EQ(text(document, "centerMode"), "\"overflow\"");
    EXPECT_EQ(text(document, "layoutMode"), "\"strip\"");
    EXPECT_EQ(text(document, "shortcuts").substr(0, 1), "{");

    c.reducedMotion = true;
    EXPECT_EQ(text(engineDictionary(c, {}), "animationMs"), "0");
}

TEST(EngineDocument, ManagedDisplaysNameTheConnectedOnesNotSwitchedOff) {
    struct Case {
        std::map<std::string, bool> enabled;
        std::vector<std::uint32_t> connected;
        std::vector<std::uint32_t> managed;
    };
    // An empty result means that no display number was switched off, so switching off every
    // connected display needs another answer, the single id 0. Keys are read as numbers: "+2"
    // switches off display 2, while "main" and the empty key are passed over. Switching off the
    // absent display 7 still lists both connected ones.
    const Case cases[] = {
        {{}, {1, 2}, {}},
        {{{"1", true}}, {1, 2}, {}},
        {{{"1", false}}, {1, 2}, {2}},
        {{{"1", false}, {"2", false}}, {1, 2}, {0}},
        {{{"7", false}}, {1, 2}, {1, 2}},
        {{{"+2", false}}, {1, 2}, {1}},
        {{{"main", false}, {"", false}}, {1, 2}, {}},
        {{{"1", false}}, {}, {0}},
    };
    for (const auto& c : cases) EXPECT_EQ(managedDisplayIDs(c.enabled, c.connected), c.managed);
}

TEST(EngineDocument, ChordsInTheEnginesText) {
    EXPECT_EQ(engineChord("ctrl+alt+h"), "ctrl + alt - h");
    // Modifiers come out in a fixed order whatever order they were typed in, and the last part
    // becomes the key after the dash.
    EXPECT_EQ(engineChord("shift+alt+ctrl+h"), "ctrl + alt + shift - h");
    EXPECT_EQ(engineChord("CTRL+Bogus+Key"), "ctrl + bogus - key") << "a text that is no chord is still converted";
    EXPECT_EQ(engineChord("f5"), "f5");
    EXPECT_EQ(engineChord(""), "");
}

TEST(EngineDocument, ShortcutsSkipEmptyKeysAndTheLaterBindingOfAnActionWins) {
    AppConfiguration c;
    // An empty text drops its action from the document, but ";;" keeps the action with an empty
    // list. The second "stack" replaces the first instead of adding to it, and the space after its
    // semicolon is ignored.
    c.shortcuts = {{"focus-left", ""}, {"focus-right", ";;"}, {"stack", "ctrl+alt+s"}, {"stack", "ctrl+alt+k; alt+cmd+k"}};
    EXPECT_EQ(text(engineDictionary(c, {}), "shortcuts"),
              R"({"focus-right":[],"stack":["ctrl + alt - k","alt + cmd - k"]})");
}

TEST(EngineDocument, RulesCarryTheirOptionalKeysOnlyWhenSet) {
    settings::WindowRule tiled;
    tiled.bundleIdentifier = "com.mail";
    tiled.preferredWidth = 0.5;
    EXPECT_EQ(json::to_compact(json::Value(engineRule(tiled))), R"({"bundleId":"com.mail","floating":false,"widthRatio":0.5})");

    // The copy still holds the width 0.5, yet a floating rule is written without it. The empty
    // grid is written because it is set, even though it has no text.
    settings::WindowRule floating = tiled;
    floating.floating = true;
    floating.grid = "";
    floating.titleRegex = "^Inbox$";
    floating.displayId = 3;
    floating.workspace = 2;
    EXPECT_EQ(json::to_compact(json::Value(engineRule(floating))),
              R"({"bundleId":"com.mail","displayId":3,"floating":true,"grid":"","titleRegex":"^Inbox$","workspace":2})");
}

}  // namespace
}  // namespace korvix_app::engine_link
