/*
 * Checks the two list entries a user can edit: window rules, with their enrolling into the strip
 * and their JSON form, and shortcut bindings, with the splitting of their key text into chords and
 * keycaps. The JSON tests parse a document, decode it and compare the result or the compact text
 * written back. Decoding tolerates unknown keys but not wrong types.
 */
#include <gtest/gtest.h>

#include "app/core/settings/shortcut_binding.h"
#include "app/core/settings/window_rule.h"
#include "base/json/writer.h"

namespace korvix_app::settings {
namespace {

using Strings = std::vector<std::string>;

// Leaves the optional fields unset. The width of 0.5 differs from the 0.6 of an appended rule, so
// a kept rule can be told from a new one.
WindowRule ruleFor(std::string bundle, bool floating) {
    WindowRule rule;
    rule.id = ids::Uuid::random();
    rule.bundleIdentifier = std::move(bundle);
    rule.floating = floating;
    rule.preferredWidth = 0.5;
    return rule;
}

TEST(WindowRule, EnrollingTilesTheAppsTitleLessRulesOrAddsOne) {
    // Carries both a grid and a workspace, to show that enrolling drops the first and keeps the
    // second.
    WindowRule floating = ruleFor("com.app", true);
    floating.grid = "4:4:1:1:2:2";
    floating.workspace = 3;
    WindowRule titled = ruleFor("com.app", true);
    titled.titleRegex = "Preferences";
    const std::vector<WindowRule> rules = {floating, titled, ruleFor("com.other", true)};

    auto enrolled = enrolling(rules, "com.app");
    ASSERT_EQ(enrolled.size(), 3u);
    // Starting from the original and undoing just two fields makes the comparison cover all the
    // others as well.
    WindowRule expected = floating;
    expected.floating = false;
    expected.grid.reset();
    EXPECT_EQ(enrolled[0], expected);  // same id, width and workspace
    EXPECT_EQ(enrolled[1], titled);
    EXPECT_EQ(enrolled[2], rules[2]);

    // Two title-less rules: both change.
    auto both = enrolling({ruleFor("com.app", true), ruleFor("com.app", true)}, "com.app");
    EXPECT_FALSE(both[0].floating);
    EXPECT_FALSE(both[1].floating);
    EXPECT_EQ(both.size(), 2u);

    // Only a titled rule, or an identifier differing in letter case: one is appended.
    for (const auto& [list, bundle] : std::vector<std::pair<std::vector<WindowRule>, std::string>>{
             {{titled}, "com.app"}, {{floating}, "com.App"}}) {
        auto appended = enrolling(list, bundle);
        ASSERT_EQ(appended.size(), 2u);
        EXPECT_EQ(appended[0], list[0]);
        EXPECT_EQ(appended[1].bundleIdentifier, bundle);
        EXPECT_FALSE(appended[1].floating);
        EXPECT_EQ(appended[1].preferredWidth, 0.6);
        EXPECT_FALSE(appended[1].grid || appended[1].index || appended[1].titleRegex);
        // The new rule needs an id of its own, or two entries of the list would share one.
        EXPECT_NE(appended[1].id, list[0].id);
    }

    // Already tiled: nothing added, an equal list.
    const std::vector<WindowRule> tiled = {ruleFor("com.app", false)};
    // Equality includes the id and the width of 0.5, so this also shows that the existing rule was
    // not replaced by a fresh one.
    EXPECT_EQ(enrolling(tiled, "com.app"), tiled);
}

TEST(WindowRule, JsonLeavesOutAbsentValuesAndReadsNullAsAbsent) {
    WindowRule rule = ruleFor("com.app", false);
    rule.id = *ids::Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    // The largest value 32 unsigned bits can hold; it must come through as a positive number.
    rule.displayId = 4294967295u;
    const std::string text = korvix::json::to_compact(rule.encode());
    // The compact text has its keys in alphabetical order, not in the order encode sets them.
    EXPECT_EQ(text,
              R"({"bundleIdentifier":"com.app","displayId":4294967295,"floating":false,)"
              R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","preferredWidth":0.5})");
    auto back = WindowRule::decode(*coding::parseDocument(text));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, rule);

    // The parse result is dereferenced unchecked, so each text given here must be well-formed
    // JSON, even when the rule in it is bad.
    auto read = [](std::string_view json) { return WindowRule::decode(*coding::parseDocument(json)); };
    // Covers a lower-case id, a whole number for the width, nulls for optional keys and an unknown
    // key, none of which is an error.
    auto withNulls = read(R"({"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","bundleIdentifier":"a",)"
                          R"("floating":true,"preferredWidth":1,"index":null,"grid":null,"future":[1]})");
    ASSERT_TRUE(withNulls);
    EXPECT_FALSE(withNulls->index);
    EXPECT_FALSE(withNulls->grid);

    // Has no braces, so that each case can add its own keys before closing the object.
    const std::string base = R"("id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","bundleIdentifier":"a","floating":true)";
    // Values are not converted: "1" is no number, 1 is no boolean and -1 does not fit an unsigned
    // id. The last literal is wrapped in std::string because all elements of the list must have
    // one type.
    for (const std::string& bad : {"{" + base + "}",                                  // no preferredWidth
                                   "{" + base + R"(,"preferredWidth":"1"})",
                                   "{" + base + R"(,"preferredWidth":1,"index":"2"})",
                                   "{" + base + R"(,"preferredWidth":1,"displayId":-1})",
                                   "{" + base + R"(,"preferredWidth":1,"dontFocus":1})",
                                   std::string(R"({"id":"nope","bundleIdentifier":"a","floating":true,"preferredWidth":1})")}) {
        EXPECT_FALSE(read(bad)) << bad;
    }
}

TEST(ShortcutBinding, ChordsKeycapsAndDisplayText) {
    // Splitting at the semicolons gives five pieces; three are empty or blank and are dropped, the
    // other two are trimmed.
    ShortcutBinding binding{"focus-left", " ctrl+alt+h ;; ;\n ctrl+alt+shift+h;"};
    EXPECT_EQ(binding.id(), "focus-left");
    EXPECT_EQ(binding.chords(), (Strings{"ctrl+alt+h", "ctrl+alt+shift+h"}));
    // Modifiers become symbols, the key is upper-cased, and chords are joined by a slash with two
    // spaces on either side.
    EXPECT_EQ(binding.displayKeys(), "\u2303\u2325H  /  \u2303\u2325\u21e7H");

    EXPECT_TRUE((ShortcutBinding{"a", ""}).chords().empty());
    EXPECT_TRUE((ShortcutBinding{"a", " ; ;\t"}).chords().empty());
    EXPECT_EQ((ShortcutBinding{"a", " ; ;"}).displayKeys(), "");
    EXPECT_EQ((ShortcutBinding{"a", "x;x"}).chords(), (Strings{"x", "x"}));  // duplicates stay

    // A chord with an unknown modifier stays whole as a single keycap, and does not stop the next
    // chord from being split into symbols.
    ShortcutBinding odd{"a", "hyper+k;cmd+k"};
    auto groups = odd.keycapGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], (Strings{"hyper+k"}));
    EXPECT_EQ(groups[1], (Strings{"\u2318", "K"}));
}

TEST(ShortcutBinding, JsonNeedsBothKeys) {
    auto read = [](std::string_view text) { return ShortcutBinding::decode(*coding::parseDocument(text)); };
    auto binding = read(R"({"action":"focus-left","key":"ctrl+alt+h","note":1})");
    ASSERT_TRUE(binding);
    EXPECT_EQ(*binding, (ShortcutBinding{"focus-left", "ctrl+alt+h"}));
    EXPECT_FALSE(read(R"({"action":"focus-left"})"));
    EXPECT_FALSE(read(R"({"action":"focus-left","key":5})"));
    // The unknown "note" key is not carried along when the binding is written again.
    EXPECT_EQ(korvix::json::to_compact(binding->encode()), R"({"action":"focus-left","key":"ctrl+alt+h"})");
}

}  // namespace
}  // namespace korvix_app::settings
