/*
 * Checks how JSON text becomes a Config and how the finished Config answers lookups. The order of
 * the steps matters in these tests: the text must be valid JSON, then each key must read into its
 * type, and last come the range checks. parse runs the whole path, from_value stops before the
 * range checks, and merged lays a patch over an existing configuration and validates the result.
 * Failures are mostly compared by their exact message, so a changed wording breaks tests here.
 */
#include <gtest/gtest.h>

#include "engine/core/config.h"
#include "base/json/reader.h"

namespace korvix_engine::core {
namespace {

// The key names in the order the unknown-field message lists them. A new setting must be added
// here at the same place as in that message, or the unknown-setting cases fail.
const std::string kAllConfigKeys =
    "`schemaVersion`, `layoutMode`, `layoutSlots`, `displayLayouts`, `workspaceLayouts`, `axis`, "
    "`gap`, `animationMs`, `focusFollowsMouse`, `borderEnabled`, `dimInactive`, `reducedMotion`, "
    "`trackpadGestures`, `modifierScroll`, `enabledDisplays`, `displayAxes`, `workspaceAxes`, "
    "`mouseFollowsFocus`, `centerMode`, `edgePadding`, `gestureFingers`, `snapToWindows`, "
    "`dragModifier`, `newWindowWidth`, `borderColor`, `shortcuts`, `rules`";
const std::string kAllRuleKeys =
    "`bundleId`, `floating`, `widthRatio`, `heightRatio`, `titleRegex`, `displayId`, `index`, "
    "`grid`, `dontFocus`, `workspace`";

std::string outcome(std::string_view text) {
    auto config = Config::parse(text);
    return config ? "ok" : config.error().message;
}

// EXPECT records a refusal without leaving the caller, so the test runs on with a default Config
// and later failures may follow from that one.
Config parsed(std::string_view text) {
    auto config = Config::parse(text);
    EXPECT_TRUE(config) << text << ": " << (config ? "" : config.error().message);
    return config ? *config : Config{};
}

// The outer object counts as one level, which leaves levels - 1 arrays: 3 gives {"rules":[[]]}.
// levels must be at least 1, because the count is converted to an unsigned length.
std::string nested_array(int levels) {
    return "{\"rules\":" + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(ConfigParse, RefusesWhatDoesNotFitTheModelNamingTheKey) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"", "configuration: not valid JSON (EOF while parsing a value at line 1 column 0)"},
        {"{}\n\n x", "configuration: not valid JSON (trailing characters at line 3 column 2)"},
        {"[]", "configuration: must be a JSON object"},
        {"null", "configuration: must be a JSON object"},
        {R"({"gap":true})", "gap: invalid type: boolean `true`, expected u16"},
        {R"({"gap":12.0})", "gap: invalid type: floating point `12.0`, expected u16"},
        {R"({"gap":-1})", "gap: invalid value: integer `-1`, expected u16"},
        {R"({"layoutSlots":300})", "layoutSlots: invalid value: integer `300`, expected u8"},
        {R"({"gap":null})", "gap: invalid type: null, expected u16"},
        {R"({"Gap":1})", "Gap: unknown setting (unknown field `Gap`, expected one of " + kAllConfigKeys + ")"},
        {"{\"a\\nb\":1}", "a\\nb: unknown setting (unknown field `a\\nb`, expected one of " + kAllConfigKeys + ")"},
        {R"({"layoutMode":"tiles"})",
         "layoutMode: unknown variant `tiles`, expected one of `scroll`, `strip`, `grid`, `columns`"},
        {R"({"axis":"up"})", "axis: unknown variant `up`, expected `horizontal` or `vertical`"},
        {R"({"centerMode":1})", "centerMode: invalid type: integer `1`, expected string or map"},
        {R"({"dragModifier":"CtrlCmd"})",
         "dragModifier: unknown variant `CtrlCmd`, expected one of `off`, `ctrlCmd`, `altCmd`, `ctrlAlt`"},
        {R"({"displayLayouts":[]})", "displayLayouts: invalid type: sequence, expected a map"},
        {R"({"displayLayouts":{"1":{"mode":"grid"}}})", "displayLayouts: missing field `slots`"},
        {R"({"displayLayouts":{"1":{"mode":"grid","slots":2,"x":1}}})",
         "displayLayouts: unknown setting (unknown field `x`, expected `mode` or `slots`)"},
        {R"({"displayLayouts":{"1":["grid"]}})",
         "displayLayouts: invalid length 1, expected struct LayoutPolicy with 2 elements"},
        {R"({"enabledDisplays":{}})", "enabledDisplays: invalid type: map, expected a sequence"},
        {R"({"enabledDisplays":[1,-2]})", "enabledDisplays: invalid value: integer `-2`, expected u32"},
        {R"({"shortcuts":{"pause":5}})", "shortcuts: data did not match any variant of untagged enum Shortcut"},
        {R"({"shortcuts":{"pause":["a",1]}})", "shortcuts: data did not match any variant of untagged enum Shortcut"},
        {R"({"rules":{}})", "rules: invalid type: map, expected a sequence"},
        {R"({"rules":[{"floating":true}]})", "rules[0]: missing field `bundleId`"},
        {R"({"rules":[{"bundleId":"a","colour":1}]})",
         "rules[0]: unknown field `colour`, expected one of " + kAllRuleKeys},
        {R"({"rules":["a"]})", "rules[0]: invalid type: string \"a\", expected struct Rule"},
        {R"({"rules":[[]]})", "rules[0]: invalid length 0, expected struct Rule with 10 elements"},
        {R"({"rules":[{"bundleId":"a","workspace":256}]})",
         "rules[0]: invalid value: integer `256`, expected u8"},
        {R"({"schemaVersion":1.0})", "schemaVersion: invalid type: floating point `1.0`, expected u32"},
        {R"({"schemaVersion":3})", "schemaVersion: unsupported version, expected 2"},
        // The first failing key in byte order decides, whatever the order in the text.
        {R"({"rules":[{}],"gap":true})", "gap: invalid type: boolean `true`, expected u16"},
        {R"({"rules":[{"bundleId":"a"},{},{"bundleId":"c"},{}]})", "rules[1]: missing field `bundleId`"},
        {R"({"layoutSlots":"4","focusFolowsMouse":true})",
         "focusFolowsMouse: unknown setting (unknown field `focusFolowsMouse`, expected one of " + kAllConfigKeys +
             ")"},
        // Reading before range checks: a range fault waits until everything reads.
        {R"({"gap":99,"axis":"x"})", "axis: unknown variant `x`, expected `horizontal` or `vertical`"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome(c.text), c.message) << c.text;
}

// The object is level 1 and the rules array level 2. At 127 levels the text still reads as JSON
// and the refusal comes from the rule itself: rules[0] is an array, its first element stands for
// bundleId, and that must be a string.
TEST(ConfigParse, NestingOf127LevelsReadsAnd128IsNotValidJson) {
    EXPECT_EQ(outcome(nested_array(127)), "rules[0]: invalid type: sequence, expected a string");
    // Column 136 is the bracket that opens level 128: nine characters up to the colon, then the
    // 127th bracket.
    EXPECT_EQ(outcome(nested_array(128)),
              "configuration: not valid JSON (recursion limit exceeded at line 1 column 136)");
}

TEST(ConfigParse, EmptyObjectIsTheDefaultConfiguration) {
    Config config = parsed("{}");
    EXPECT_EQ(config, Config::default_config());
    EXPECT_EQ(config.shortcuts.size(), 55u);
    EXPECT_EQ(parsed(R"({"schemaVersion":2})"), Config::default_config());
}

TEST(ConfigParse, ReadsEveryAcceptedValueForm) {
    // Accepted beside the plain forms are an integer for a floating-point setting, a word given as
    // a map with a null value, and a rule given as an array in the order of kAllRuleKeys. A short
    // array such as ["com.b", true, 0.5] fills bundleId, floating and widthRatio and leaves the
    // rest at their defaults; null counts as absent for optional rule fields.
    Config config = parsed(R"({
        "schemaVersion": 1,
        "layoutMode": "scroll",
        "newWindowWidth": 1,
        "centerMode": {"always": null},
        "gap": 20, "gap": 30,
        "shortcuts": {"pause": "", "center": [], "stack": ["ctrl + alt - s"]},
        "rules": [
            {"bundleId": "com.a", "titleRegex": null, "widthRatio": null, "workspace": 2},
            ["com.b", true, 0.5],
            ["com.c", true, null, null, "^x$", 7, 3, "4:2:0:0:1:1", true, 9]
        ]
    })");
    EXPECT_EQ(config.schema_version, 2u);  // migrated
    EXPECT_EQ(config.layout_mode, LayoutMode::Strip);
    EXPECT_EQ(config.new_window_width, 1.0);
    EXPECT_EQ(config.center_mode, CenterMode::Always);
    EXPECT_EQ(config.gap, 30);  // the later of two equal keys
    ASSERT_EQ(config.shortcuts.size(), 3u);  // a given map replaces the built-in table
    EXPECT_TRUE(config.shortcuts.at("pause").is_empty());
    EXPECT_TRUE(config.shortcuts.at("center").is_empty());
    EXPECT_FALSE(config.shortcuts.at("stack").is_empty());

    ASSERT_EQ(config.rules.size(), 3u);
    EXPECT_EQ(config.rules[0], (Rule{.bundle_id = "com.a", .workspace = 2}));
    EXPECT_EQ(config.rules[1], (Rule{.bundle_id = "com.b", .floating = true, .width_ratio = 0.5}));
    EXPECT_EQ(config.rules[2], (Rule{.bundle_id = "com.c",
                                     .floating = true,
                                     .title_regex = "^x$",
                                     .display_id = 7,
                                     .index = 3,
                                     .grid = "4:2:0:0:1:1",
                                     .dont_focus = true,
                                     .workspace = 9}));
}

TEST(ConfigFromValue, ListOfOneEmptyChordIsOneEmptyBindingThatValidationRefuses) {
    auto config = Config::from_value(*korvix::json::parse_value(R"({"shortcuts":{"center":[""]}})"));
    ASSERT_TRUE(config);
    // bindings counts list elements even when they are empty, so this action is not unbound; it
    // holds one chord that cannot be used. As a plain text the same empty chord would mean unbound
    // and pass validation.
    EXPECT_EQ(config->shortcuts.at("center").bindings().size(), 1u);
    EXPECT_EQ(config->validate().error().message, "shortcuts.center: invalid shortcut");
}

// from_value rewrites version 1 to 2 and hands version 3 on unchanged, whereas parse refuses 3 in
// the table above. -1 fails earlier, because it does not fit the unsigned field.
TEST(ConfigFromValue, MigratesOnlyTheIntegerOne) {
    auto from = [](std::string_view text) {
        auto config = Config::from_value(*korvix::json::parse_value(text));
        return config ? std::to_string(config->schema_version) : config.error().message;
    };
    EXPECT_EQ(from(R"({"schemaVersion":1})"), "2");
    EXPECT_EQ(from(R"({})"), "2");
    EXPECT_EQ(from(R"({"schemaVersion":3})"), "3");  // left for validation
    EXPECT_EQ(from(R"({"schemaVersion":-1})"), "schemaVersion: invalid value: integer `-1`, expected u32");
    // No range checks here.
    auto wide = Config::from_value(*korvix::json::parse_value(R"({"gap":99})"));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->gap, 99);
}

TEST(ConfigMerged, ReplacesTopLevelKeysAndValidates) {
    Config current = parsed(R"({"gap":8,"rules":[{"bundleId":"com.a","floating":true}]})");

    auto gap = current.merged(*korvix::json::parse_value(R"({"gap":20})"));
    ASSERT_TRUE(gap) << gap.error().message;
    Config expected = current;
    expected.gap = 20;
    EXPECT_EQ(*gap, expected);

    // A patch replaces whole top-level keys and does not merge inside them, so an empty shortcuts
    // map removes the bindings of all 55 actions, while rules, which the patch does not name, stay
    // as they were.
    auto unbound = current.merged(*korvix::json::parse_value(R"({"shortcuts":{}})"));
    ASSERT_TRUE(unbound);
    EXPECT_TRUE(unbound->shortcuts.empty());
    EXPECT_EQ(unbound->rules, current.rules);

    auto migrated = current.merged(*korvix::json::parse_value(R"({"schemaVersion":1,"axis":"vertical"})"));
    ASSERT_TRUE(migrated);
    EXPECT_EQ(migrated->axis, LayoutAxis::Vertical);

    // A null message means that only the refusal is checked. merged applies both type and range
    // checks, and a patch that is not an object gets wording that differs from parse's.
    const std::pair<const char*, const char*> refused[] = {
        {R"({"gap":99})", "gap: must be between 0 and 64"},
        {R"({"gap":null})", "gap: invalid type: null, expected u16"},
        {R"([])", "Configuration must be a JSON object"},
        {R"({"gapp":1})", nullptr},
    };
    for (const auto& [patch, message] : refused) {
        auto result = current.merged(*korvix::json::parse_value(patch));
        ASSERT_FALSE(result) << patch;
        if (message) {
            EXPECT_EQ(result.error().message, message);
        }
    }
    EXPECT_EQ(current.gap, 8);  // never changed by a merge
}

// Each lookup goes from the narrowest entry to the widest. For layouts, workspace 9 on display 5
// uses 5:9, workspace 8 falls back to display 5, and display 6 falls back to the global grid with
// 3 slots.
TEST(ConfigLookups, WorkspaceBeatsDisplayBeatsGlobalWithPlainDecimalKeys) {
    Config config = parsed(R"({
        "layoutMode": "grid", "layoutSlots": 3, "axis": "horizontal",
        "enabledDisplays": [5, 7],
        "displayLayouts": {"5": {"mode": "columns", "slots": 2}, "+6": {"mode": "columns", "slots": 1},
                           "07": {"mode": "columns", "slots": 1}},
        "workspaceLayouts": {"5:9": {"mode": "strip", "slots": 4}},
        "displayAxes": {"5": "vertical"},
        "workspaceAxes": {"7:1": "vertical", "5:2": "horizontal"}
    })");
    // A filled enabledDisplays list admits only its members, while the empty default list admits a
    // display it does not name.
    EXPECT_TRUE(config.display_enabled(5));
    EXPECT_FALSE(config.display_enabled(6));
    EXPECT_TRUE(Config{}.display_enabled(6));

    EXPECT_EQ(config.layout_for_workspace(5, 9), (LayoutPolicy{LayoutMode::Strip, 4}));
    EXPECT_EQ(config.layout_for_workspace(5, 8), (LayoutPolicy{LayoutMode::Columns, 2}));
    // The odd keys parse without complaint but have no effect: the lookup uses the number's plain
    // decimal form, so display 7 looks for 7 and not 07.
    EXPECT_EQ(config.layout_for_workspace(6, 1), (LayoutPolicy{LayoutMode::Grid, 3}));  // "+6" never matches
    EXPECT_EQ(config.layout_for_workspace(7, 1), (LayoutPolicy{LayoutMode::Grid, 3}));  // nor does "07"

    EXPECT_EQ(config.axis_for_display(5), LayoutAxis::Vertical);
    EXPECT_EQ(config.axis_for_display(7), LayoutAxis::Horizontal);
    EXPECT_EQ(config.axis_for_workspace(7, 1), LayoutAxis::Vertical);
    // Horizontal equals the global axis, yet it is the 5:2 entry that gives it here: without it
    // the display's vertical would apply, as it does for workspace 3.
    EXPECT_EQ(config.axis_for_workspace(5, 2), LayoutAxis::Horizontal);
    EXPECT_EQ(config.axis_for_workspace(5, 3), LayoutAxis::Vertical);
}

}  // namespace
}  // namespace korvix_engine::core
