/*
 * Pins the exact text that configuration validation returns, so a reworded message or a reordered
 * check fails here. Tests change a default Config through with, or replace its shortcuts through
 * with_bindings, and verdict turns the outcome into one string to compare. The rule tests also
 * call rule_validate directly with an index. Validation yields a single message, so where a case
 * holds two faults the expected text shows which check runs first. The last test passes a keymap
 * to validate, since whether two chords clash can depend on the keyboard layout.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "engine/core/config.h"
#include "engine/core/keyboard_layout.h"

namespace korvix_engine::core {
namespace {

std::string verdict(const Config& config) {
    auto valid = config.validate();
    return valid ? "ok" : valid.error().message;
}

// Runs the change on a fresh default Config, so cases share no state and a refusal comes from the
// change alone, as long as the default itself passes.
Config with(const std::function<void(Config&)>& change) {
    Config config;
    change(config);
    return config;
}

// Replaces the default shortcuts, whose chords could otherwise collide with those of a case. The
// vector is taken by value so that each Shortcut can be moved out of it; if an action is listed
// twice, emplace keeps the first entry.
Config with_bindings(std::vector<std::pair<std::string, Shortcut>> bindings) {
    Config config;
    config.shortcuts.clear();
    for (auto& [action, shortcut] : bindings) config.shortcuts.emplace(action, std::move(shortcut));
    return config;
}

TEST(ConfigValidate, DefaultConfigurationPasses) { EXPECT_EQ(verdict(Config{}), "ok"); }

TEST(ConfigValidate, RangesAndFormsAtTheirBoundaries) {
    struct Case {
        const char* name;
        std::function<void(Config&)> change;
        std::string message;
    };
    // Shared by 0.29, 1.01, NaN and infinity. NaN makes both w < 0.3 and w > 1.0 false, so a check
    // built from those two comparisons alone would let it through. Zero is a separate accepted
    // value, and -0.0 passes because it compares equal to 0.
    const std::string width = "newWindowWidth: must be 0 or between 0.3 and 1.0";
    // Covers a missing #, five digits, eight digits and a non-hex digit alike. A colour with alpha
    // is refused, not cut to six digits.
    const std::string color = "borderColor: must look like #RRGGBB";
    // The 74 added actions count on top of the default shortcuts, so that case needs at least 129
    // - 74 = 55 defaults, and removing defaults can break it. The 256 accepted rules all have the
    // same bundle identifier, so duplicates are allowed.
    const Case cases[] = {
        {"version 2", [](Config& c) { c.schema_version = 2; }, "ok"},
        {"version 1", [](Config& c) { c.schema_version = 1; }, "schemaVersion: unsupported version, expected 2"},
        {"slots 0", [](Config& c) { c.layout_slots = 0; }, "layoutSlots: must be between 1 and 4"},
        {"slots 5", [](Config& c) { c.layout_slots = 5; }, "layoutSlots: must be between 1 and 4"},
        {"gap 64", [](Config& c) { c.gap = 64; }, "ok"},
        {"gap 65", [](Config& c) { c.gap = 65; }, "gap: must be between 0 and 64"},
        {"animation 2000", [](Config& c) { c.animation_ms = 2000; }, "ok"},
        {"animation 2001", [](Config& c) { c.animation_ms = 2001; }, "animationMs: must be between 0 and 2000"},
        {"padding 64", [](Config& c) { c.edge_padding = 64; }, "ok"},
        {"padding 65", [](Config& c) { c.edge_padding = 65; }, "edgePadding: must be between 0 and 64"},
        {"fingers 4", [](Config& c) { c.gesture_fingers = 4; }, "ok"},
        {"fingers 2", [](Config& c) { c.gesture_fingers = 2; }, "gestureFingers: must be 3 or 4"},
        {"width 0", [](Config& c) { c.new_window_width = 0; }, "ok"},
        {"width -0", [](Config& c) { c.new_window_width = -0.0; }, "ok"},
        {"width 0.3", [](Config& c) { c.new_window_width = 0.3; }, "ok"},
        {"width 1.0", [](Config& c) { c.new_window_width = 1.0; }, "ok"},
        {"width 0.29", [](Config& c) { c.new_window_width = 0.29; }, width},
        {"width 1.01", [](Config& c) { c.new_window_width = 1.01; }, width},
        {"width NaN", [](Config& c) { c.new_window_width = std::nan(""); }, width},
        {"width inf", [](Config& c) { c.new_window_width = HUGE_VAL; }, width},
        {"colour lower", [](Config& c) { c.border_color = "#9cd7b5"; }, "ok"},
        {"colour no #", [](Config& c) { c.border_color = "9CD7B5"; }, color},
        {"colour short", [](Config& c) { c.border_color = "#9CD7B"; }, color},
        {"colour alpha", [](Config& c) { c.border_color = "#9CD7B5FF"; }, color},
        {"colour G", [](Config& c) { c.border_color = "#9CD7G5"; }, color},
        {"256 rules", [](Config& c) { c.rules.assign(256, Rule{.bundle_id = "a"}); }, "ok"},
        {"257 rules", [](Config& c) { c.rules.assign(257, Rule{.bundle_id = "a"}); },
         "rules: at most 256 rules are allowed"},
        {"129 actions", [](Config& c) { for (int i = 0; i < 74; ++i) c.shortcuts["x" + std::to_string(i)]; },
         "shortcuts: at most 128 actions are allowed"},
        // layoutSlots is checked before gap.
        {"two faults", [](Config& c) { c.gap = 99; c.layout_slots = 9; }, "layoutSlots: must be between 1 and 4"},
        {"rules before shortcuts",
         [](Config& c) { c.shortcuts["nope"]; c.rules.push_back(Rule{}); },
         "rules[0].bundleId: invalid application bundle identifier"},
    };
    for (const auto& c : cases) EXPECT_EQ(verdict(with(c.change)), c.message) << c.name;
}

// Keys are judged as unsigned numbers, not by their spelling: one leading + and leading zeros
// pass, while a minus sign, a space, a trailing letter or an empty string does not. The layout and
// axis maps must agree on which keys they accept.
TEST(ConfigValidate, MapKeysMustBeDisplayOrWorkspaceIdentifiers) {
    // The limit is that of 32 unsigned bits: 4294967295 passes and the next number is refused.
    const std::pair<std::string, bool> display_keys[] = {
        {"7", true}, {"+7", true}, {"05", true}, {"4294967295", true},
        {"-7", false}, {"7a", false}, {"", false}, {"4294967296", false}, {"++7", false}, {" 7", false},
    };
    for (const auto& [key, ok] : display_keys) {
        EXPECT_EQ(verdict(with([&](Config& c) { c.display_layouts[key] = {LayoutMode::Grid, 2}; })),
                  ok ? "ok" : "displayLayouts." + key + ": numeric display ID and 1 to 4 slots required")
            << key;
        EXPECT_EQ(verdict(with([&](Config& c) { c.display_axes[key] = LayoutAxis::Vertical; })),
                  ok ? "ok" : "displayAxes." + key + ": display IDs must be numeric")
            << key;
    }
    // A key is exactly two numbers around one colon. The second may use 64 unsigned bits, so
    // 18446744073709551615 passes and the next number does not.
    const std::pair<std::string, bool> workspace_keys[] = {
        {"1:2", true}, {"1:18446744073709551615", true}, {"+1:+2", true},
        {"1", false}, {"1:", false}, {":2", false}, {"1:2:3", false}, {"1:18446744073709551616", false},
    };
    for (const auto& [key, ok] : workspace_keys) {
        EXPECT_EQ(verdict(with([&](Config& c) { c.workspace_layouts[key] = {LayoutMode::Grid, 2}; })),
                  ok ? "ok" : "workspaceLayouts." + key + ": displayId:spaceId and 1 to 4 slots required")
            << key;
        EXPECT_EQ(verdict(with([&](Config& c) { c.workspace_axes[key] = LayoutAxis::Vertical; })),
                  ok ? "ok" : "workspaceAxes." + key + ": keys must look like displayId:spaceId")
            << key;
    }
    // Here the keys are valid and the slot count is wrong, 5 above the range and 0 below it. The
    // message is the one for a bad key, so it does not tell which half was at fault.
    EXPECT_EQ(verdict(with([](Config& c) { c.display_layouts["1"] = {LayoutMode::Grid, 5}; })),
              "displayLayouts.1: numeric display ID and 1 to 4 slots required");
    EXPECT_EQ(verdict(with([](Config& c) { c.workspace_layouts["1:2"] = {LayoutMode::Grid, 0}; })),
              "workspaceLayouts.1:2: displayId:spaceId and 1 to 4 slots required");
    // A key quoted in a message keeps the message on one line.
    EXPECT_EQ(verdict(with([](Config& c) { c.display_axes["1\n2"] = LayoutAxis::Vertical; })),
              "displayAxes.1\\n2: display IDs must be numeric");
}

// The index 0 passed to rule_validate reappears in the messages as rules[0]. Designated
// initializers must follow the order in which Rule declares its fields.
TEST(RuleValidate, ChecksEachFieldInOrder) {
    // A grid reads as columns:rows:x:y:width:height. "4:2:3:1:1:1" starts at column 3 and is one
    // wide, so it ends at 4 and fits; with width 2 it ends at 5 and does not. Five numbers, zero
    // columns, zero width and floating=false give this message too. With 65535 in all six places,
    // x plus width is 131070, which 16 bits would wrap to 65534 and so seem to fit.
    const std::string must_fit = "rules[0].grid: must fit the screen grid and requires floating=true";
    // Reported when a part does not read as a number: a letter, a minus sign, the empty part after
    // a trailing colon, or 65536, which is past 16 bits. A leading + is accepted. Too few good
    // numbers fall under must_fit instead.
    const std::string six = "rules[0].grid: needs six whole-number cell coordinates";
    struct Case {
        Rule rule;
        std::string message;
    };
    // The bundle identifier may hold 255 bytes but not 256, and control characters are refused: a
    // tab, 0x7F and the UTF-8 pair C2 85, which encodes U+0085. The letter é passes.
    const Case cases[] = {
        {{.bundle_id = "com.apple.Safari"}, "ok"},
        {{.bundle_id = ""}, "rules[0].bundleId: invalid application bundle identifier"},
        {{.bundle_id = std::string(255, 'a')}, "ok"},
        {{.bundle_id = std::string(256, 'a')}, "rules[0].bundleId: invalid application bundle identifier"},
        {{.bundle_id = "a\tb"}, "rules[0].bundleId: invalid application bundle identifier"},
        {{.bundle_id = "a\xC2\x85"}, "rules[0].bundleId: invalid application bundle identifier"},
        {{.bundle_id = "a\x7f"}, "rules[0].bundleId: invalid application bundle identifier"},
        {{.bundle_id = "é"}, "ok"},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:3:1:1:1"}, "ok"},
        {{.bundle_id = "a", .floating = true, .grid = "+4:2:0:0:4:2"}, "ok"},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:3:1:2:1"}, must_fit},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:0:0:1"}, must_fit},
        {{.bundle_id = "a", .floating = true, .grid = "0:2:0:0:1:1"}, must_fit},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:0:0:0:1"}, must_fit},
        {{.bundle_id = "a", .floating = false, .grid = "4:2:3:1:1:1"}, must_fit},
        {{.bundle_id = "a", .floating = true, .grid = "65535:65535:65535:65535:65535:65535"}, must_fit},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:a:0:1:1"}, six},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:0:0:1:1:"}, six},
        {{.bundle_id = "a", .floating = true, .grid = "4:2:0:0:1:65536"}, six},
        {{.bundle_id = "a", .floating = true, .grid = ""}, six},
        {{.bundle_id = "a", .floating = true, .grid = "4:-2:0:0:1:1"}, six},
        {{.bundle_id = "a", .workspace = 1}, "ok"},
        {{.bundle_id = "a", .workspace = 9}, "ok"},
        {{.bundle_id = "a", .workspace = 0}, "rules[0].workspace: must be between 1 and 9"},
        {{.bundle_id = "a", .workspace = 10}, "rules[0].workspace: must be between 1 and 9"},
        {{.bundle_id = "a", .width_ratio = 0.1, .height_ratio = 1.0}, "ok"},
        {{.bundle_id = "a", .width_ratio = 0.099}, "rules[0].widthRatio: must be between 0.1 and 1.0"},
        {{.bundle_id = "a", .width_ratio = std::nan("")}, "rules[0].widthRatio: must be between 0.1 and 1.0"},
        {{.bundle_id = "a", .height_ratio = 1.01}, "rules[0].heightRatio: must be between 0.1 and 1.0"},
        // A bad grid is reported before a bad workspace.
        {{.bundle_id = "a", .grid = "x", .workspace = 0}, six},
    };
    for (const auto& c : cases) {
        auto valid = rule_validate(0, c.rule);
        EXPECT_EQ(valid ? "ok" : valid.error().message, c.message) << c.rule.grid.value_or(c.rule.bundle_id);
    }
    // Goes through Config::validate to check that the index is the rule's position from zero: two
    // good rules come first, so the third is rules[2].
    EXPECT_EQ(verdict(with([](Config& c) {
                  c.rules = {Rule{.bundle_id = "a"}, Rule{.bundle_id = "b"}, Rule{.bundle_id = "c", .workspace = 0}};
              })),
              "rules[2].workspace: must be between 1 and 9");
}

TEST(RuleValidate, TitlePatternsUseTheLinearTimeDialect) {
    auto pattern_verdict = [](std::string pattern) {
        auto valid = rule_validate(3, Rule{.bundle_id = "a", .title_regex = std::move(pattern)});
        return valid ? "ok" : valid.error().message;
    };
    EXPECT_EQ(pattern_verdict("^Untitled( \\d+)?$"), "ok");
    EXPECT_EQ(pattern_verdict(std::string(2048, 'a')), "ok");
    // The string one byte over the limit is made of open brackets, which would not compile either,
    // so getting the length message shows that length is checked before syntax.
    EXPECT_EQ(pattern_verdict(std::string(2049, '(')), "rules[3].titleRegex: pattern is too long");
    const std::string dialect =
        ". The engine uses RE2 regex syntax: no lookahead, lookbehind or backreferences";
    // The reason in brackets is RE2's own wording, so an RE2 release that words it differently
    // breaks these expectations.
    EXPECT_EQ(pattern_verdict("(?=a)"),
              "rules[3].titleRegex: not supported by the engine (invalid perl operator: (?=)" + dialect);
    EXPECT_EQ(pattern_verdict("(a)\\1"),
              "rules[3].titleRegex: not supported by the engine (invalid escape sequence: \\1)" + dialect);
    EXPECT_EQ(pattern_verdict("(?<=a)b"),
              "rules[3].titleRegex: not supported by the engine (invalid perl operator: (?<)" + dialect);
    // A pattern too large once compiled is refused with the size limit.
    EXPECT_EQ(pattern_verdict("\\pL{1000}"),
              "rules[3].titleRegex: not supported by the engine (Compiled regex exceeds size limit of "
              "1048576 bytes.)" + dialect);
}

// The line is chosen first and the prefix removed after. In the multi-line case the first line
// also contains "error:", but only the last non-blank one counts, which leaves "look-around is not
// supported".
TEST(RegexErrorSummary, TakesTheLastNonBlankLineAndWhatFollowsError) {
    // Carriage returns, tabs and spaces around the line are trimmed. Text that is empty or all
    // blank has no line to take and gives "invalid pattern".
    const std::pair<std::string, std::string> cases[] = {
        {"invalid perl operator: (?=", "invalid perl operator: (?="},
        {"regex parse error:\n    (?=a)\n    ^^^\nerror: look-around is not supported\n\n",
         "look-around is not supported"},
        {"first\r\n  last line  \r\n \t \n", "last line"},
        {"", "invalid pattern"},
        {" \n\t\n", "invalid pattern"},
        {"Compiled regex exceeds size limit of 1048576 bytes.",
         "Compiled regex exceeds size limit of 1048576 bytes."},
    };
    for (const auto& [error, summary] : cases) EXPECT_EQ(regex_error_summary(error), summary) << error;
}

// The action name is checked first, then the number of bindings, then repeats. Nine bindings on an
// unknown action report the name, and nine copies of one chord report the count and not the
// repeat.
TEST(ShortcutValidate, RefusesUnknownActionsBadChordsAndChordsBoundTwice) {
    using Bindings = std::vector<std::pair<std::string, Shortcut>>;
    using List = std::vector<std::string>;
    struct Case {
        const char* name;
        // An empty string on its own or an empty list means unbound, but an empty string inside a
        // list is an invalid chord.
        Bindings bindings;
        std::string message;
    };
    // Chords that differ in case, spacing, separators or modifier order give the short message;
    // those that meet through an alias also name the earlier chord. The later action in key order
    // is blamed, not the later one listed: focus-left is named although center follows it in the
    // row, because center sorts first.
    const Case cases[] = {
        {"unbound", {{"center", Shortcut("")}, {"stack", Shortcut(List{})}}, "ok"},
        {"two actions, one chord",
         {{"focus-left", Shortcut("ctrl+alt-h")}, {"center", Shortcut("alt + ctrl - h")}},
         "shortcuts.focus-left: ctrl+alt-h is assigned more than once"},
        {"same chord in one list", {{"center", Shortcut(List{"ctrl + alt - c", "Ctrl+Alt+C"})}},
         "shortcuts.center: Ctrl+Alt+C is assigned more than once"},
        {"nine bindings", {{"center", Shortcut(List(9, "ctrl + alt - c"))}},
         "shortcuts.center: at most eight bindings are allowed per action"},
        {"eight bindings",
         {{"center", Shortcut(List{"a", "b", "c", "d", "e", "f", "g", "h"})}}, "ok"},
        {"unknown action first", {{"focus-nowhere", Shortcut(List(9, "x"))}},
         "shortcuts.focus-nowhere: unknown shortcut action"},
        {"unknown action quoted on one line", {{"focus\nleft", Shortcut("x")}},
         "shortcuts.focus\\nleft: unknown shortcut action"},
        {"empty chord in a list", {{"center", Shortcut(List{""})}}, "shortcuts.center: invalid shortcut"},
        {"100 bytes", {{"center", Shortcut(std::string(100, 'c'))}}, "ok"},
        {"101 bytes", {{"center", Shortcut(std::string(101, 'c'))}}, "shortcuts.center: invalid shortcut"},
        {"tab", {{"center", Shortcut("ctrl +\talt - c")}}, "shortcuts.center: invalid shortcut"},
        {"C1 control", {{"center", Shortcut("ctrl - \xC2\x9F")}}, "shortcuts.center: invalid shortcut"},
        // The same physical keys through aliases.
        {"arrow alias", {{"focus-left", Shortcut("ctrl + alt - left")}, {"move-left", Shortcut("ctrl + alt - leftarrow")}},
         "shortcuts.move-left: ctrl + alt - leftarrow is assigned more than once: it is the same key as ctrl + alt - left"},
        {"equal alias", {{"resize-grow", Shortcut("ctrl - =")}, {"resize-shrink", Shortcut("ctrl - equal")}},
         "shortcuts.resize-shrink: ctrl - equal is assigned more than once: it is the same key as ctrl - ="},
        {"alt and lalt", {{"center", Shortcut("alt - c")}, {"stack", Shortcut("lalt - c")}},
         "shortcuts.stack: lalt - c is assigned more than once: it is the same key as alt - c"},
        {"lalt and ralt differ", {{"center", Shortcut("lalt - c")}, {"stack", Shortcut("ralt - c")}}, "ok"},
        {"extra modifier differs", {{"center", Shortcut("alt - c")}, {"stack", Shortcut("alt + shift - c")}}, "ok"},
        {"fn differs", {{"center", Shortcut("alt - c")}, {"stack", Shortcut("fn + alt - c")}}, "ok"},
        {"unreadable chords are left to rendering",
         {{"center", Shortcut("ctrl - alt - c")}, {"stack", Shortcut("ctrl - nosuchkey")}}, "ok"},
    };
    for (const auto& c : cases) EXPECT_EQ(verdict(with_bindings(c.bindings)), c.message) << c.name;
}

// Keys are the layout's: on the German layout "ö" is the key U.S. names
// "semicolon", so binding both refuses the second; on the U.S. layout "ö" is
// no key and both stand.
TEST(ShortcutValidate, TwoSpellingsOfOneKeyAreRefusedOnTheLayoutInForce) {
    // Turns a layout table into the keymap that validate takes. Generation has to succeed for the
    // tables used here, as the result is dereferenced at once.
    auto keymap_of = [](config::TableKeyboardLayout layout) {
        config::FixedKeyboardLayoutService service(std::make_shared<config::TableKeyboardLayout>(std::move(layout)));
        return *config::generate_virtual_keymap(service);
    };
    const Config umlaut = with_bindings({{"focus-left", Shortcut("ctrl + alt - ö")},
                                         {"focus-right", Shortcut("ctrl + alt - semicolon")}});
    auto german = umlaut.validate(keymap_of(config::german_keyboard_layout()));
    ASSERT_FALSE(german);
    EXPECT_EQ(german.error().message,
              "shortcuts.focus-right: ctrl + alt - semicolon is assigned more than once: it is the same key as "
              "ctrl + alt - ö");
    // An ö that reads as no key has nothing to collide with; such chords pass validation, like
    // nosuchkey in the table above.
    EXPECT_TRUE(umlaut.validate(keymap_of(config::us_keyboard_layout())));
}

}  // namespace
}  // namespace korvix_engine::core
