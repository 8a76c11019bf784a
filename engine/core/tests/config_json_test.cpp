/*
 * Pins down how a configuration is written as JSON and that what is written can be read again. Two
 * written forms are covered: the indented document, with its keys in a fixed order, and the JSON
 * value, whose keys come out sorted. Two fixtures carry much of the checking: the exact text of
 * the default document, and a configuration with unusual values that goes through writing and
 * reading. The remaining tests look at details, such as numbers JSON cannot hold, nesting inside a
 * larger document and the form of a single shortcut.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/config.h"
#include "engine/core/config_json.h"
#include "base/json/reader.h"
#include "base/json/writer.h"

namespace korvix_engine::core {
namespace {

// The document the engine writes back when it starts without a configuration.
const std::string kDefaultDocument = R"({)"
    "\n  \"schemaVersion\": 2,"
    "\n  \"layoutMode\": \"strip\","
    "\n  \"layoutSlots\": 4,"
    "\n  \"displayLayouts\": {},"
    "\n  \"workspaceLayouts\": {},"
    "\n  \"axis\": \"horizontal\","
    "\n  \"gap\": 12,"
    "\n  \"animationMs\": 180,"
    "\n  \"focusFollowsMouse\": false,"
    "\n  \"borderEnabled\": true,"
    "\n  \"dimInactive\": false,"
    "\n  \"reducedMotion\": false,"
    "\n  \"trackpadGestures\": false,"
    "\n  \"modifierScroll\": true,"
    "\n  \"enabledDisplays\": [],"
    "\n  \"displayAxes\": {},"
    "\n  \"workspaceAxes\": {},"
    "\n  \"mouseFollowsFocus\": false,"
    "\n  \"centerMode\": \"overflow\","
    "\n  \"edgePadding\": 0,"
    "\n  \"gestureFingers\": 3,"
    "\n  \"snapToWindows\": true,"
    "\n  \"dragModifier\": \"ctrlCmd\","
    "\n  \"newWindowWidth\": 0.667,"
    "\n  \"borderColor\": \"#9CD7B5\","
    "\n  \"shortcuts\": {"
    "\n    \"center\": \"ctrl + alt - c\","
    "\n    \"cycle-width\": \"ctrl + alt - r\","
    "\n    \"equalize\": \"ctrl + alt - 0\","
    "\n    \"exit-focus\": \"ctrl + alt + shift - g\","
    "\n    \"focus-1\": \"ctrl + alt - 1\","
    "\n    \"focus-2\": \"ctrl + alt - 2\","
    "\n    \"focus-3\": \"ctrl + alt - 3\","
    "\n    \"focus-4\": \"ctrl + alt - 4\","
    "\n    \"focus-5\": \"ctrl + alt - 5\","
    "\n    \"focus-6\": \"ctrl + alt - 6\","
    "\n    \"focus-7\": \"ctrl + alt - 7\","
    "\n    \"focus-8\": \"ctrl + alt - 8\","
    "\n    \"focus-9\": \"ctrl + alt - 9\","
    "\n    \"focus-down\": ["
    "\n      \"ctrl + alt - j\","
    "\n      \"ctrl + alt - down\""
    "\n    ],"
    "\n    \"focus-first\": \"ctrl + alt + cmd - left\","
    "\n    \"focus-last\": \"ctrl + alt + cmd - right\","
    "\n    \"focus-left\": ["
    "\n      \"ctrl + alt - h\","
    "\n      \"ctrl + alt - left\""
    "\n    ],"
    "\n    \"focus-right\": ["
    "\n      \"ctrl + alt - l\","
    "\n      \"ctrl + alt - right\""
    "\n    ],"
    "\n    \"focus-up\": ["
    "\n      \"ctrl + alt - k\","
    "\n      \"ctrl + alt - up\""
    "\n    ],"
    "\n    \"full-width\": \"ctrl + alt - f\","
    "\n    \"move-down\": ["
    "\n      \"ctrl + alt + shift - j\","
    "\n      \"ctrl + alt + shift - down\""
    "\n    ],"
    "\n    \"move-first\": \"ctrl + alt + cmd + shift - left\","
    "\n    \"move-last\": \"ctrl + alt + cmd + shift - right\","
    "\n    \"move-left\": ["
    "\n      \"ctrl + alt + shift - h\","
    "\n      \"ctrl + alt + shift - left\""
    "\n    ],"
    "\n    \"move-right\": ["
    "\n      \"ctrl + alt + shift - l\","
    "\n      \"ctrl + alt + shift - right\""
    "\n    ],"
    "\n    \"move-to-workspace-1\": \"ctrl + alt + cmd + shift - 1\","
    "\n    \"move-to-workspace-2\": \"ctrl + alt + cmd + shift - 2\","
    "\n    \"move-to-workspace-3\": \"ctrl + alt + cmd + shift - 3\","
    "\n    \"move-to-workspace-4\": \"ctrl + alt + cmd + shift - 4\","
    "\n    \"move-to-workspace-5\": \"ctrl + alt + cmd + shift - 5\","
    "\n    \"move-to-workspace-6\": \"ctrl + alt + cmd + shift - 6\","
    "\n    \"move-to-workspace-7\": \"ctrl + alt + cmd + shift - 7\","
    "\n    \"move-to-workspace-8\": \"ctrl + alt + cmd + shift - 8\","
    "\n    \"move-to-workspace-9\": \"ctrl + alt + cmd + shift - 9\","
    "\n    \"move-up\": ["
    "\n      \"ctrl + alt + shift - k\","
    "\n      \"ctrl + alt + shift - up\""
    "\n    ],"
    "\n    \"next-display\": \"ctrl + alt - n\","
    "\n    \"pause\": \"ctrl + alt - q\","
    "\n    \"resize-grow\": \"ctrl + alt - equal\","
    "\n    \"resize-shorter\": \"ctrl + alt + shift - minus\","
    "\n    \"resize-shrink\": \"ctrl + alt - minus\","
    "\n    \"resize-taller\": \"ctrl + alt + shift - equal\","
    "\n    \"stack\": \"ctrl + alt - s\","
    "\n    \"toggle-floating\": \"ctrl + alt + shift - f\","
    "\n    \"toggle-focus\": \"ctrl + alt - g\","
    "\n    \"toggle-tabs\": \"ctrl + alt - t\","
    "\n    \"unstack\": \"ctrl + alt - u\","
    "\n    \"workspace-1\": \"ctrl + alt + cmd - 1\","
    "\n    \"workspace-2\": \"ctrl + alt + cmd - 2\","
    "\n    \"workspace-3\": \"ctrl + alt + cmd - 3\","
    "\n    \"workspace-4\": \"ctrl + alt + cmd - 4\","
    "\n    \"workspace-5\": \"ctrl + alt + cmd - 5\","
    "\n    \"workspace-6\": \"ctrl + alt + cmd - 6\","
    "\n    \"workspace-7\": \"ctrl + alt + cmd - 7\","
    "\n    \"workspace-8\": \"ctrl + alt + cmd - 8\","
    "\n    \"workspace-9\": \"ctrl + alt + cmd - 9\""
    "\n  },"
    "\n  \"rules\": []"
    "\n}";

// A configuration with every field away from its default.
Config everything_set() {
    Config c;
    c.layout_mode = LayoutMode::Columns;
    c.layout_slots = 3;
    c.display_layouts = {{"1", {LayoutMode::Grid, 4}}, {"22", {LayoutMode::Strip, 1}}};
    c.workspace_layouts = {{"1:5", {LayoutMode::Columns, 2}}};
    c.axis = LayoutAxis::Vertical;
    c.gap = 24;
    c.animation_ms = 2000;
    c.focus_follows_mouse = true;
    c.border_enabled = false;
    c.dim_inactive = true;
    c.reduced_motion = true;
    c.trackpad_gestures = true;
    c.modifier_scroll = false;
    c.enabled_displays = {2, 1, 2};
    c.display_axes = {{"2", LayoutAxis::Horizontal}};
    // 18446744073709551615 is the largest unsigned 64-bit number, so the workspace half of a key
    // is tried at the top of that range.
    c.workspace_axes = {{"2:18446744073709551615", LayoutAxis::Vertical}};
    c.mouse_follows_focus = true;
    c.center_mode = CenterMode::Always;
    c.edge_padding = 64;
    c.gesture_fingers = 4;
    c.snap_to_windows = false;
    c.drag_modifier = DragModifier::CtrlAlt;
    // In doubles the sum is 0.7000000000000001, not 0.7. A writer that rounded to fewer digits
    // would give back a different number, and the equality check after reading would fail.
    c.new_window_width = 0.1 + 0.2 + 0.4;
    c.border_color = "#abcdef";
    // Covers a text, the empty text, a list of one, an empty list and a list of two. Equality
    // compares the form as well as the chords, so a list of one must come back as a list, and the
    // empty text must not turn into the empty list even though both leave the action unbound.
    c.shortcuts = {{"center", Shortcut("cmd - c")},
                   {"pause", Shortcut("")},
                   {"stack", Shortcut(std::vector<std::string>{"ctrl - s"})},
                   {"unstack", Shortcut(std::vector<std::string>{})},
                   {"focus-left", Shortcut(std::vector<std::string>{"fn - h", "rcmd - left"})}};
    // The first rule sets each optional field and the second sets none, so both written values and
    // nulls are read back. The title pattern mixes non-ASCII letters, quotes and a backslash,
    // which must survive JSON escaping; 4294967295 and 65535 are the largest 32-bit and 16-bit
    // unsigned values.
    c.rules = {Rule{.bundle_id = "com.apple.Safari",
                    .floating = true,
                    .width_ratio = 0.5,
                    .height_ratio = 1.0,
                    .title_regex = "^Ünïcode \"quoted\" \\d+$",
                    .display_id = 4294967295u,
                    .index = 65535,
                    .grid = "4:2:3:1:1:1",
                    .dont_focus = true,
                    .workspace = 9},
               Rule{.bundle_id = "com.example.plain"}};
    return c;
}

// The whole text is compared, so key order, indentation and the absence of a final newline count.
// Top-level keys keep a fixed order, while shortcuts follow the map's byte order: digits sort
// before letters, which puts focus-9 ahead of focus-down. A new setting or a changed default needs
// the same change in the expected text.
TEST(ConfigDocument, DefaultConfigurationIsWrittenByteForByte) {
    EXPECT_EQ(config_to_pretty_json(Config{}), kDefaultDocument);
}

// Each ASSERT leaves the test on failure, so the later lines dereference only results that hold a
// value.
TEST(ConfigDocument, EveryFieldSurvivesParseWriteParse) {
    const Config original = everything_set();
    ASSERT_TRUE(original.validate()) << original.validate().error().message;
    const std::string document = config_to_pretty_json(original);
    auto reread = Config::parse(document);
    ASSERT_TRUE(reread) << reread.error().message;
    EXPECT_EQ(*reread, original);
    EXPECT_EQ(config_to_pretty_json(*reread), document);

    // The value form reads back the same way, as the configure action does.
    auto from_value = Config::from_value(config_to_value(original));
    ASSERT_TRUE(from_value) << from_value.error().message;
    EXPECT_EQ(*from_value, original);
    // The value form has its keys sorted, unlike the indented document, so this also shows that
    // reading does not depend on key order.
    auto compact = Config::parse(korvix::json::to_compact(config_to_value(original)));
    ASSERT_TRUE(compact);
    EXPECT_EQ(*compact, original);
}

// The input uses looser spellings than the output: the layout word scroll comes back as strip, and
// the integer 1 comes back as 1.0 because the width is held as a double.
TEST(ConfigDocument, WritesListsRulesAndWordsInTheirFixedForms) {
    auto config = Config::parse(R"({"layoutMode":"scroll","enabledDisplays":[1,2],"newWindowWidth":1,
        "rules":[{"bundleId":"com.a","workspace":2}],"borderColor":"#9CD7B5"})");
    ASSERT_TRUE(config) << config.error().message;
    const std::string document = config_to_pretty_json(*config);
    EXPECT_NE(document.find("\n  \"layoutMode\": \"strip\",\n"), std::string::npos);
    EXPECT_NE(document.find("\n  \"enabledDisplays\": [\n    1,\n    2\n  ],\n"), std::string::npos);
    EXPECT_NE(document.find("\n  \"newWindowWidth\": 1.0,\n"), std::string::npos);
    // Absent optional fields are written as null rather than left out, so this rule shows all ten
    // keys. The expected piece runs to the document's closing brace, which also fixes rules as the
    // last key.
    EXPECT_NE(document.find("  \"rules\": [\n"
                            "    {\n"
                            "      \"bundleId\": \"com.a\",\n"
                            "      \"floating\": false,\n"
                            "      \"widthRatio\": null,\n"
                            "      \"heightRatio\": null,\n"
                            "      \"titleRegex\": null,\n"
                            "      \"displayId\": null,\n"
                            "      \"index\": null,\n"
                            "      \"grid\": null,\n"
                            "      \"dontFocus\": false,\n"
                            "      \"workspace\": 2\n"
                            "    }\n"
                            "  ]\n"
                            "}"),
              std::string::npos);
    EXPECT_EQ(document.back(), '}');

    Config quoted;
    quoted.border_color = "#9C\"7B5";
    EXPECT_NE(config_to_pretty_json(quoted).find("\"borderColor\": \"#9C\\\"7B5\""), std::string::npos);
    Config odd;
    // JSON has no spelling for NaN or infinity. Both are written as null, so the rule's width
    // ratio shows null here although the field holds a value.
    odd.new_window_width = std::nan("");
    odd.rules.push_back(Rule{.bundle_id = "a", .width_ratio = HUGE_VAL});
    const std::string odd_document = config_to_pretty_json(odd);
    EXPECT_NE(odd_document.find("\"newWindowWidth\": null,"), std::string::npos);
    EXPECT_NE(odd_document.find("\"widthRatio\": null,"), std::string::npos);
}

// The pretty writer continues at the depth of the Writer it is given instead of starting at column
// zero. The array and the object account for two levels, so config sits at four spaces and its own
// keys at six.
TEST(ConfigDocument, NestsAtTheWritersDepth) {
    std::string out;
    korvix::json::StringSink sink(out);
    korvix::json::Writer writer(sink, korvix::json::Layout::Indented);
    writer.begin_array();
    writer.begin_object();
    writer.key("config");
    write_config_pretty(Config{}, writer);
    writer.key("full");
    writer.boolean(true);
    writer.end_object();
    writer.end_array();
    EXPECT_EQ(out.substr(0, 48), "[\n  {\n    \"config\": {\n      \"schemaVersion\": 2,\n");
    // The full key written afterwards shows that the call closes its own object and leaves the
    // writer ready for the next member, with the comma in place.
    EXPECT_NE(out.find("\n      \"rules\": []\n    },\n    \"full\": true\n  }\n]"), std::string::npos);
    auto reread = korvix::json::parse_value(out);
    ASSERT_TRUE(reread);
    auto config = Config::from_value(*reread->as_array()[0].find("config"));
    ASSERT_TRUE(config);
    EXPECT_EQ(*config, Config{});
}

TEST(ConfigValue, HasSortedKeysAndNullsForAbsentRuleFields) {
    EXPECT_EQ(korvix::json::to_compact(config_to_value(Config{})).substr(0, 39),
              R"({"animationMs":180,"axis":"horizontal",)");
    Config config;
    config.rules.push_back(Rule{.bundle_id = "com.a", .floating = true, .workspace = 2});
    config.display_layouts["1"] = {LayoutMode::Grid, 4};
    korvix::json::Value value = config_to_value(config);
    // One entry for each top-level key, present even when its list or map is empty; a new setting
    // raises this count.
    EXPECT_EQ(value.as_object().size(), 27u);
    EXPECT_EQ(korvix::json::to_compact(*value.find("rules")),
              R"([{"bundleId":"com.a","displayId":null,"dontFocus":false,"floating":true,"grid":null,)"
              R"("heightRatio":null,"index":null,"titleRegex":null,"widthRatio":null,"workspace":2}])");
    EXPECT_EQ(korvix::json::to_compact(*value.find("displayLayouts")), R"({"1":{"mode":"grid","slots":4}})");
    EXPECT_EQ(layout_mode_value(LayoutMode::Columns), korvix::json::Value("columns"));
}

// Chords are not parsed or normalised: B - c keeps its capital letter. The form is kept too, so a
// list of one stays an array, and the two unbound forms give an empty string and an empty array.
TEST(ShortcutToJson, WritesTheBindingCompactlyAsStored) {
    EXPECT_EQ(shortcut_to_json(Shortcut("ctrl + alt - h")), R"("ctrl + alt - h")");
    EXPECT_EQ(shortcut_to_json(Shortcut("")), R"("")");
    EXPECT_EQ(shortcut_to_json(Shortcut(std::vector<std::string>{"a"})), R"(["a"])");
    EXPECT_EQ(shortcut_to_json(Shortcut(std::vector<std::string>{"a", "B - c"})), R"(["a","B - c"])");
    EXPECT_EQ(shortcut_to_json(Shortcut(std::vector<std::string>{})), "[]");
}

}  // namespace
}  // namespace korvix_engine::core
