/*
 * Checks which configurations validation accepts and which error it gives, largely through tables
 * of small edits. An edit starts from a default configuration, which is valid, so an error can
 * come only from what the row changed; a row whose error is std::nullopt must pass. errorAfter()
 * applies the edit and errorOf() turns the verdict into an optional. Giving errorOf() a previous
 * configuration leaves out the checks of rules and shortcuts that did not change. Many rows sit in
 * pairs on both sides of a limit, so moving a limit means changing both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "app/core/settings/app_configuration.h"

namespace korvix_app::settings {
namespace {

using Edit = std::function<void(AppConfiguration&)>;
// A NaN makes every ordered comparison false, so a check written as "below the minimum or above
// the maximum" would let it pass; the NaN rows guard against that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Without a previous configuration everything is checked. Success becomes std::nullopt, so the
// result compares directly with a row's expected error.
std::optional<ConfigurationError> errorOf(const AppConfiguration& c, const AppConfiguration* previous = nullptr) {
    auto verdict = c.validated(previous);
    if (verdict) return std::nullopt;
    return verdict.error();
}

std::optional<ConfigurationError> errorAfter(const Edit& edit) {
    AppConfiguration c;
    edit(c);
    return errorOf(c);
}

// Valid as it stands, which the first row of the Rules test confirms, so a row's own change is
// what gets refused. It does not float, which matters for grids.
WindowRule tiledRule() {
    WindowRule rule;
    rule.id = ids::Uuid::random();
    rule.bundleIdentifier = "com.apple.Safari";
    rule.preferredWidth = 0.5;
    return rule;
}

Edit withRule(const std::function<void(WindowRule&)>& change) {
    // Captured by value because the returned edit runs later, when the argument, a temporary made
    // from the row's lambda, is gone.
    return [change](AppConfiguration& c) {
        WindowRule rule = tiledRule();
        change(rule);
        c.rules.push_back(rule);
    };
}

constexpr auto invalidValues = ConfigurationError::invalidValues;
constexpr auto invalidRule = ConfigurationError::invalidRule;
constexpr auto invalidShortcut = ConfigurationError::invalidShortcut;
constexpr auto duplicateShortcut = ConfigurationError::duplicateShortcut;

TEST(ConfigurationValidation, PlainLimits) {
    struct Case {
        const char* what;
        Edit edit;
        std::optional<ConfigurationError> error;
    };
    // Limits are inclusive: gap 64 passes and 64.5 fails. A new-window width of 0 passes although
    // 0.2 fails, so zero is accepted apart from the range ending at 1.0. The wide digit in the
    // colour is U+FF15, which is not an ASCII hex digit. The 101 bindings repeat focus-left, yet
    // the answer is invalidValues and not a duplicate, because the count is checked first.
    const std::vector<Case> cases = {
        {"gap 64", [](auto& c) { c.gap = 64; }, std::nullopt},
        {"gap 64.5", [](auto& c) { c.gap = 64.5; }, invalidValues},
        {"gap -1", [](auto& c) { c.gap = -1; }, invalidValues},
        {"gap NaN", [](auto& c) { c.gap = kNaN; }, invalidValues},
        {"animation 600", [](auto& c) { c.animationMilliseconds = 600; }, std::nullopt},
        {"animation 601", [](auto& c) { c.animationMilliseconds = 601; }, invalidValues},
        {"animation NaN", [](auto& c) { c.animationMilliseconds = kNaN; }, invalidValues},
        {"edge padding 64.1", [](auto& c) { c.edgePadding = 64.1; }, invalidValues},
        {"edge padding NaN", [](auto& c) { c.edgePadding = kNaN; }, invalidValues},
        {"new width 0", [](auto& c) { c.newWindowWidth = 0; }, std::nullopt},
        {"new width 0.2", [](auto& c) { c.newWindowWidth = 0.2; }, invalidValues},
        {"new width 0.3", [](auto& c) { c.newWindowWidth = 0.3; }, std::nullopt},
        {"new width 1.0", [](auto& c) { c.newWindowWidth = 1.0; }, std::nullopt},
        {"new width 1.01", [](auto& c) { c.newWindowWidth = 1.01; }, invalidValues},
        {"new width NaN", [](auto& c) { c.newWindowWidth = kNaN; }, invalidValues},
        {"fingers 4", [](auto& c) { c.gestureFingers = 4; }, std::nullopt},
        {"fingers 2", [](auto& c) { c.gestureFingers = 2; }, invalidValues},
        {"fingers 5", [](auto& c) { c.gestureFingers = 5; }, invalidValues},
        {"colour lower case", [](auto& c) { c.borderColor = "#9cd7b5"; }, std::nullopt},
        {"colour without #", [](auto& c) { c.borderColor = "9CD7B5"; }, invalidValues},
        {"colour of five digits", [](auto& c) { c.borderColor = "#9CD7B"; }, invalidValues},
        {"colour with G", [](auto& c) { c.borderColor = "#9CD7BG"; }, invalidValues},
        {"colour with a wide digit", [](auto& c) { c.borderColor = "#9CD7B\uff15"; }, invalidValues},
        {"slots 0", [](auto& c) { c.layoutSlots = 0; }, invalidValues},
        {"slots 4", [](auto& c) { c.layoutSlots = 4; }, std::nullopt},
        {"slots 5", [](auto& c) { c.layoutSlots = 5; }, invalidValues},
        {"policy slots 9", [](auto& c) { c.displayLayouts["1"] = {LayoutMode::grid, 9}; }, invalidValues},
        {"workspace policy slots 0", [](auto& c) { c.workspaceLayouts["1:2"] = {LayoutMode::grid, 0}; }, invalidValues},
        {"257 rules", [](auto& c) { c.rules.assign(257, tiledRule()); }, invalidValues},
        {"101 bindings", [](auto& c) { c.shortcuts.resize(101, ShortcutBinding{"focus-left", ""}); }, invalidValues},
    };
    for (const Case& c : cases) EXPECT_EQ(errorAfter(c.edit), c.error) << c.what;
}

TEST(ConfigurationValidation, DisplayAndWorkspaceKeys) {
    struct Case {
        const char* what;
        Edit edit;
        std::optional<ConfigurationError> error;
    };
    // A display key must fit 32 unsigned bits, so 4294967295 passes and 4294967296 fails, also as
    // the first part of a workspace key. The part after the ":" may go up to 18446744073709551615,
    // the unsigned 64-bit maximum. A leading "+" is accepted, while a minus, a blank or an empty
    // piece is not.
    const std::vector<Case> cases = {
        {"display key", [](auto& c) { c.enabledDisplays["4294967295"] = false; }, std::nullopt},
        {"display key with +", [](auto& c) { c.displayAxes["+7"] = LayoutAxis::vertical; }, std::nullopt},
        {"display key too big", [](auto& c) { c.enabledDisplays["4294967296"] = false; }, invalidValues},
        {"display key a name", [](auto& c) { c.enabledDisplays["Studio"] = true; }, invalidValues},
        {"display key empty", [](auto& c) { c.displayAxes[""] = LayoutAxis::vertical; }, invalidValues},
        {"display key negative", [](auto& c) { c.displayLayouts["-1"] = {LayoutMode::grid, 2}; }, invalidValues},
        {"display key blank", [](auto& c) { c.displayLayouts[" 1"] = {LayoutMode::grid, 2}; }, invalidValues},
        {"workspace key", [](auto& c) { c.workspaceLayouts["1:18446744073709551615"] = {LayoutMode::grid, 2}; },
         std::nullopt},
        {"workspace key three pieces", [](auto& c) { c.workspaceLayouts["1:2:3"] = {LayoutMode::grid, 2}; },
         invalidValues},
        {"workspace key empty piece", [](auto& c) { c.workspaceAxes["1:"] = LayoutAxis::vertical; }, invalidValues},
        {"workspace key non-numeric", [](auto& c) { c.workspaceAxes["1:x"] = LayoutAxis::vertical; }, invalidValues},
        {"workspace key display too big", [](auto& c) { c.workspaceAxes["4294967296:1"] = LayoutAxis::vertical; },
         invalidValues},
        {"display key used for a workspace", [](auto& c) { c.workspaceAxes["1"] = LayoutAxis::vertical; },
         invalidValues},
    };
    for (const Case& c : cases) EXPECT_EQ(errorAfter(c.edit), c.error) << c.what;
    EXPECT_TRUE(AppConfiguration::isWorkspaceKey("+1:+2"));
    EXPECT_FALSE(AppConfiguration::isWorkspaceKey(":"));
}

TEST(ConfigurationValidation, Rules) {
    struct Case {
        const char* what;
        Edit edit;
        std::optional<ConfigurationError> error;
    };
    // Two rows hold this text by reference and use it only when the loop runs, so it must outlive
    // the table.
    const std::string longest(255, 'a');
    // U+200B is an invisible format character, refused like the tab. Workspaces run from 1 to 9,
    // and an index may be 1000 but not negative. The lookahead in "(?=look)ahead" is valid in some
    // other regex dialects; it fails here because the engine refuses it, so an unusable pattern is
    // found at validation and not first at matching.
    const std::vector<Case> cases = {
        {"a tiled rule", withRule([](auto&) {}), std::nullopt},
        {"empty identifier", withRule([](auto& r) { r.bundleIdentifier = ""; }), invalidRule},
        {"255 characters", withRule([&](auto& r) { r.bundleIdentifier = longest; }), std::nullopt},
        {"256 characters", withRule([&](auto& r) { r.bundleIdentifier = longest + "\u00e9"; }), invalidRule},
        {"a tab", withRule([](auto& r) { r.bundleIdentifier = "com.a\tb"; }), invalidRule},
        {"a format character", withRule([](auto& r) { r.bundleIdentifier = "com.a\u200bb"; }), invalidRule},
        {"width 0.05", withRule([](auto& r) { r.preferredWidth = 0.05; }), invalidRule},
        {"width NaN", withRule([](auto& r) { r.preferredWidth = kNaN; }), invalidRule},
        {"width 1.0", withRule([](auto& r) { r.preferredWidth = 1.0; }), std::nullopt},
        {"index 1000", withRule([](auto& r) { r.index = 1000; }), std::nullopt},
        {"index 1001", withRule([](auto& r) { r.index = 1001; }), invalidRule},
        {"index -1", withRule([](auto& r) { r.index = -1; }), invalidRule},
        {"height 1.5", withRule([](auto& r) { r.heightRatio = 1.5; }), invalidRule},
        {"height infinite", withRule([](auto& r) { r.heightRatio = INFINITY; }), invalidRule},
        {"workspace 0", withRule([](auto& r) { r.workspace = 0; }), invalidRule},
        {"workspace 9", withRule([](auto& r) { r.workspace = 9; }), std::nullopt},
        {"workspace 10", withRule([](auto& r) { r.workspace = 10; }), invalidRule},
        {"pattern", withRule([](auto& r) { r.titleRegex = "^(Inbox|Mail) .*"; }), std::nullopt},
        {"pattern the engine refuses", withRule([](auto& r) { r.titleRegex = "(?=look)ahead"; }), invalidRule},
        {"broken pattern", withRule([](auto& r) { r.titleRegex = "(unclosed"; }), invalidRule},
        {"pattern of 1,001 characters", withRule([](auto& r) { r.titleRegex = std::string(1001, 'x'); }), invalidRule},
        {"display id", withRule([](auto& r) { r.displayId = 4294967295u; }), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(errorAfter(c.edit), c.error) << c.what;
}

TEST(ConfigurationValidation, GridsFitTheirGridAndOnlyFloatingRulesHaveThem) {
    struct Case {
        std::string_view grid;
        bool floating;
        bool valid;
    };
    // The six numbers are columns, rows, x, y, width and height, with x and y counted from 0. For
    // 4:4:0:3:1:2, y + height = 5 exceeds the 4 rows. With 9223372036854775807 as both x and
    // width, the sum does not fit a signed 64-bit number and must still be refused; in the row
    // after it, 1 + 9223372036854775806 is exactly the column count and passes.
    for (const Case& c : std::initializer_list<Case>{
             {"4:4:1:1:2:2", true, true},
             {"2:2:0:0:1:2", true, true},
             {"4:4:1:1:2:2", false, false},
             {"4:4:3:0:2:2", true, false},   // x + width = 5 > 4
             {"4:4:0:3:1:2", true, false},
             {"4:4:1:1:2", true, false},
             {"4:4:1:1:2:2:1", true, false},
             {"4::4:1:1:2:2", true, true},   // empty pieces are dropped
             {"4:4:x:1:1:2:2", true, true},  // unreadable pieces are skipped
             {"0:4:0:0:1:1", true, false},
             {"4:4:-1:0:1:1", true, false},
             {"4:4:0:0:0:1", true, false},
             {"+4:4:0:0:1:1", true, true},
             {"9223372036854775807:1:9223372036854775807:0:9223372036854775807:1", true, false},
             {"9223372036854775807:1:1:0:9223372036854775806:1", true, true},
             {"99999999999999999999:1:0:0:1:1", true, false},  // too big: skipped, five left
         }) {
        EXPECT_EQ(AppConfiguration::validateGrid(c.grid, c.floating).ok(), c.valid) << c.grid;
    }
    // The same refusal through a whole configuration: the rule does not float, so even a
    // well-formed grid makes it invalid.
    EXPECT_EQ(errorAfter(withRule([](auto& r) { r.grid = "4:4:1:1:2:2"; })), invalidRule);
}

TEST(ConfigurationValidation, Shortcuts) {
    struct Case {
        const char* what;
        std::vector<ShortcutBinding> bindings;
        std::optional<ConfigurationError> error;
    };
    // An empty key passes, but " ; ;" is not empty and yields no chord, so it fails. A binding may
    // hold eight chords. Each must be in its normal form: lower case, ctrl before alt, no blanks
    // inside and no alias such as esc; blanks around a chord do no harm. A repeated action is a
    // duplicate even when its two chords differ.
    const std::vector<Case> cases = {
        {"normalised", {{"focus-left", "ctrl+alt+h;ctrl+alt+left"}}, std::nullopt},
        {"empty key", {{"focus-left", ""}}, std::nullopt},
        {"unknown action with an empty key", {{"no-such-action", ""}}, invalidShortcut},
        {"separators only", {{"focus-left", " ; ;"}}, invalidShortcut},
        {"nine chords", {{"focus-left", "ctrl+1;ctrl+2;ctrl+3;ctrl+4;ctrl+5;ctrl+6;ctrl+7;ctrl+8;ctrl+9"}},
         invalidShortcut},
        {"eight chords", {{"focus-left", "ctrl+1;ctrl+2;ctrl+3;ctrl+4;ctrl+5;ctrl+6;ctrl+7;ctrl+8"}}, std::nullopt},
        {"upper case", {{"focus-left", "Ctrl+Alt+H"}}, invalidShortcut},
        {"stored order", {{"focus-left", "alt+ctrl+h"}}, invalidShortcut},
        {"blanks inside", {{"focus-left", "ctrl + alt + h"}}, invalidShortcut},
        {"blanks around", {{"focus-left", " ctrl+alt+h "}}, std::nullopt},
        {"no primary modifier", {{"focus-left", "shift+h"}}, invalidShortcut},
        {"function key alone", {{"focus-left", "f5"}}, invalidShortcut},  // a bare key is no chord
        {"function key with shift", {{"focus-left", "shift+f5"}}, std::nullopt},
        {"five modifiers", {{"focus-left", "ctrl+alt+cmd+shift+lcmd+h"}}, invalidShortcut},
        {"alias", {{"focus-left", "ctrl+esc"}}, invalidShortcut},
        {"a chord twice", {{"focus-left", "ctrl+alt+h;ctrl+alt+h"}}, duplicateShortcut},
        {"two actions, one chord", {{"focus-left", "ctrl+alt+h"}, {"focus-right", "ctrl+alt+h"}}, duplicateShortcut},
        {"an action twice", {{"focus-left", "ctrl+alt+h"}, {"focus-left", "ctrl+alt+j"}}, duplicateShortcut},
    };
    for (const Case& c : cases) {
        AppConfiguration configuration;
        // Replaces the default bindings, so only the row's are checked; a list naming a single
        // action is valid.
        configuration.shortcuts = c.bindings;
        EXPECT_EQ(errorOf(configuration), c.error) << c.what;
    }
}

TEST(ConfigurationValidation, OnlyChangedRulesAndShortcutsAreCheckedAndTheFirstFailureWins) {
    AppConfiguration previous;
    previous.rules.push_back(tiledRule());
    previous.rules[0].workspace = 12;  // broken, but unchanged
    // Both keys lack a primary modifier and are the same chord, so any check of these bindings has
    // to fail.
    previous.shortcuts = {{"focus-left", "shift+h"}, {"focus-right", "shift+h"}};

    AppConfiguration edited = previous;
    edited.gap = 20;
    // Only gap differs, so the broken rule and bindings are passed over; without a previous
    // configuration, as next, the rule is reported ahead of the shortcuts.
    EXPECT_EQ(errorOf(edited, &previous), std::nullopt);
    EXPECT_EQ(errorOf(edited), invalidRule);
    edited.rules[0].workspace = 3;
    EXPECT_EQ(errorOf(edited, &previous), std::nullopt);  // the changed rules pass; the shortcuts are not checked
    // One changed binding is enough to have the shortcuts checked again, and shift+j has no
    // primary modifier.
    edited.shortcuts[1].key = "shift+j";
    EXPECT_EQ(errorOf(edited, &previous), invalidShortcut);

    // gap 100 with a bad rule reports the values first.
    edited.gap = 100;
    // Values, rule and shortcuts are now all wrong at once, and the values win.
    edited.rules[0].workspace = 12;
    EXPECT_EQ(errorOf(edited), invalidValues);
    // Even unchanged, too many rules or bindings are refused.
    AppConfiguration many;
    many.rules.assign(257, tiledRule());
    AppConfiguration manyEdited = many;
    // The two are equal, yet the number of rules is a plain limit, checked whether or not the
    // rules changed.
    EXPECT_EQ(errorOf(manyEdited, &many), invalidValues);
}

}  // namespace
}  // namespace korvix_app::settings
