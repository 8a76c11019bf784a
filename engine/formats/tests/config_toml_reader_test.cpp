/*
 * Checks how parse_config_toml turns TOML text into typed settings, and the exact messages it
 * gives for text it refuses. Chords become a key code and a modifier mask, with letters resolved
 * through a keyboard layout service that the caller passes in. That service counts its reads, so
 * tests can tell whether and how often the layout was needed. A bad chord under bindings fails the
 * whole read, while a bad one under bindings_passthrough is logged and skipped.
 */
#include "engine/formats/config_toml_reader.h"

#include <gtest/gtest.h>

#include "engine/core/keyboard_layout.h"
#include "engine/formats/tests/log_capture.h"
#include "engine/formats/tests/toml_test_support.h"
#include "engine/types/parse_command.h"

namespace korvix_engine::formats {
namespace {

using config::Keybinding;
using config::ModifierMask;
using testing_support::LogCapture;
using testing_support::error_of;
using testing_support::read_toml;
using types::Command;

// The result is dereferenced without a check, so pass only words that form a known command.
Command command(std::vector<std::string> words) { return *types::parse_command(words); }

TEST(ConfigTomlReader, AnEmptyTextLeavesEveryTableUnsetAndNeverReadsTheLayout) {
    auto layouts = testing_support::us_layout_service();
    auto config = parse_config_toml("", *layouts);
    ASSERT_TRUE(config);
    EXPECT_TRUE(config->bindings.empty());
    EXPECT_TRUE(config->windows.empty());
    EXPECT_FALSE(config->decorations || config->default_workspaces || config->swipe || config->drag ||
                 config->padding || config->restore);
    EXPECT_EQ(layouts->layout_reads(), 0);
}

TEST(ConfigTomlReader, RootKeys) {
    struct Case { const char* text; const char* expected; };
    // A text that reads without error gives "(read)", as in the first row, where an unknown table
    // is passed over. 4294967295 still fits in u32 and so fails on the range, while -1 already
    // fails on the type. Positions point at the value: the key takes 18 characters and " = " takes
    // 3, so the value starts at column 22.
    const Case cases[] = {
        {"default_workspaces = 9\n[unknown]\nanything = [1, \"x\"]\n", "(read)"},
        // More rows than the row commands reach would only stall start-up.
        {"default_workspaces = 10\n",
         "Generic error: invalid value: integer `10`, expected a workspace count from 0 to 9 for key "
         "`default_workspaces` at line 1 column 22"},
        {"default_workspaces = 4294967295\n",
         "Generic error: invalid value: integer `4294967295`, expected a workspace count from 0 to 9 for key "
         "`default_workspaces` at line 1 column 22"},
        {"default_workspaces = -1\n",
         "Generic error: invalid value: integer `-1`, expected u32 for key `default_workspaces` at line 1 column 22"},
        {"default_workspaces = \"3\"\n",
         "Generic error: invalid type: string \"3\", expected u32 for key `default_workspaces` at line 1 column 22"},
        {"bindings = 5\n", "Generic error: invalid type: integer `5`, expected a map for key `bindings` at line 1 column 12"},
        {"[options\n", "Generic error: Error while parsing table header: expected ']', saw '\\n' at line 1 column 9"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
    EXPECT_EQ(read_toml("default_workspaces = 7\n")->default_workspaces, 7u);
}

TEST(ConfigTomlReader, BindingsResolveChordsToKeyCodesAndCommands) {
    LogCapture logs;
    // Command names are split at underscores, so window_focus_west becomes the words window, focus
    // and west. The value may be one chord or a list of chords.
    auto config = read_toml(
        "[bindings]\n"
        "window_focus_west = \"ctrl + alt - h\"\n"
        "window_swap_east = [\"ctrl + alt + shift - l\", \"ctrl + alt + shift - right\"]\n"
        "quit = \"f13\"\n"
        "window_virtualmovenum_3 = \"ctrl + alt - h\"\n");  // the same chord twice is kept
    ASSERT_TRUE(config) << config.error().display();

    const config::BindingChords& west = config->bindings.at("window_focus_west");
    EXPECT_EQ(west.form, config::BindingChords::Form::Single);
    // Codes are macOS virtual key codes, so h is 4. The mask for ctrl + alt is 0x0C3, and shift
    // adds 0x00C to give the 0x0CF below.
    EXPECT_EQ(west.chords, (std::vector<Keybinding>{{"h", 4, ModifierMask(0x0C3), command({"window", "focus", "west"})}}));

    const config::BindingChords& swap = config->bindings.at("window_swap_east");
    EXPECT_EQ(swap.form, config::BindingChords::Form::Multiple);
    const Command east = command({"window", "swap", "east"});
    EXPECT_EQ(swap.chords, (std::vector<Keybinding>{{"l", 37, ModifierMask(0x0CF), east},
                                                    {"right", 124, ModifierMask(0x0CF), east}}));
    EXPECT_EQ(config->bindings.at("quit").chords.front().code, 105);
    EXPECT_EQ(config->bindings.at("window_virtualmovenum_3").chords.front().code, 4);

    const std::vector<std::string> lines = logs.lines();
    // One line is logged for each chord, not for each command: 1 + 2 + 1 + 1 = 5. The quit line
    // comes first although quit is third in the text, which fits the order of the names and not
    // that of the file.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), "info: bind: Keybinding { key: \"f13\", code: 105, modifiers: 0x000, command: Quit }");
}

TEST(ConfigTomlReader, BindingFailures) {
    struct Case { const char* text; const char* expected; };
    // Failures come from different stages. A value of the wrong form, such as ctrl-alt-h or Ctrl -
    // h, is refused with a position, and one wrong item in a list is reported at the start of the
    // whole value. A well-formed chord with an unknown key, or a name that gives no command, is
    // refused with a message that has no position.
    const Case cases[] = {
        {"[bindings]\nwindow_focus_west = \"ctrl-alt-h\"\n",
         "Generic error: data did not match any variant of untagged enum OneOrMore for key `bindings.window_focus_west` "
         "at line 2 column 21"},
        {"[bindings]\nwindow_focus_west = \"Ctrl - h\"\n",
         "Generic error: data did not match any variant of untagged enum OneOrMore for key `bindings.window_focus_west` "
         "at line 2 column 21"},
        {"[bindings]\nwindow_focus_west = [\"ctrl - h\", 5]\n",
         "Generic error: data did not match any variant of untagged enum OneOrMore for key `bindings.window_focus_west` "
         "at line 2 column 21"},
        {"[bindings]\nwindow_focus_west = \"ctrl + alt - nokey\"\n",
         "Invalid configuration: Unknown shortcut key: nokey"},
        {"[bindings]\n\"window_focus_west\" = \"ctrl - \\u0007\"\n", "Invalid configuration: Unknown shortcut key: \\u0007"},
        {"[bindings]\nwindowfocus_west = \"ctrl - h\"\n",
         "Invalid configuration: korvix_engine::config::parse_command::{{closure}}: unhandled command "
         "'[\"windowfocus\", \"west\"]'"},
        {"[bindings]\nwindow__focus = \"ctrl - h\"\n",
         "Invalid configuration: korvix_engine::config::parse_command::{{closure}}: invalid command '[\"\", \"focus\"]'"},
    };
    for (const Case& c : cases) EXPECT_EQ(error_of(c.text), c.expected) << c.text;
}

TEST(ConfigTomlReader, LetterKeysFollowTheKeyboardLayout) {
    const std::string text = "[bindings]\nwindow_focus_west = \"ctrl - z\"\nwindow_focus_east = \"ctrl - equal\"\n";
    // Parses the whole text anew on each call; a failed read gives -1, which matches no expected
    // code.
    auto code_of = [&](config::KeyboardLayoutService& layouts, const char* key) {
        auto config = parse_config_toml(text, layouts);
        return config ? static_cast<int>(config->bindings.at(key).chords.front().code) : -1;
    };
    config::FixedKeyboardLayoutService german(
        std::make_shared<config::TableKeyboardLayout>(config::german_keyboard_layout()));
    // The German layout has z where the US layout has y, so the chord resolves to code 16 instead
    // of 6.
    EXPECT_EQ(code_of(german, "window_focus_west"), 16);
    EXPECT_EQ(code_of(german, "window_focus_east"), 24);  // spelled-out names keep the fixed key
    EXPECT_EQ(german.layout_reads(), 2);                   // once per read

    LogCapture logs;
    // A null layout makes the fetch fail, yet the read itself still succeeds and the problem shows
    // up only in the log.
    config::FixedKeyboardLayoutService unreadable(nullptr);
    EXPECT_EQ(code_of(unreadable, "window_focus_west"), 6);  // the fixed US table
    EXPECT_EQ(logs.lines().front(),
              "error: korvix_engine::config::generate_virtual_keymap: problem fetching current virtual keyboard layout.");
}

TEST(ConfigTomlReader, PassThroughChordsThatDoNotResolveAreLoggedAndSkipped) {
    LogCapture logs;
    auto config = read_toml(
        "[windows.term]\ntitle = \".*\"\n"
        "bindings_passthrough = [\"cmd - q\", \"a-b-c-d\", \"Cmd - w\", \"ctrl - nokey\", \"ctrl + shift - tab\"]\n");
    ASSERT_TRUE(config) << config.error().display();
    const config::WindowParams& term = config->windows.at("term");
    // All five chord texts are kept as written; only the parsed list leaves out the three that
    // fail.
    EXPECT_EQ(term.bindings_passthrough.size(), 5u);
    // cmd - q gives code 12 with mask 0x030, and ctrl + shift - tab gives code 48 with mask 0x0CC.
    // The good chord after the three bad ones shows that the loop goes on to the end.
    EXPECT_EQ(term.parsed_passthrough,
              (std::vector<config::PassthroughKey>{{12, ModifierMask(0x030)}, {48, ModifierMask(0x0CC)}}));
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{
                                "error: passthrough: Invalid configuration: Too many dashes in keybinding: a-b-c-d",
                                "error: passthrough: Invalid configuration: korvix_engine::config::parse_modifiers: "
                                "Invalid modifier: Cmd",
                                "error: passthrough: Invalid configuration: Unknown key 'nokey' in keybinding: ctrl - "
                                "nokey",
                            }));
}

TEST(ConfigTomlReader, TheLayoutIsReadOnlyForChordsThatNeedIt) {
    auto layouts = testing_support::us_layout_service();
    ASSERT_TRUE(parse_config_toml("[windows.a]\ntitle = \"x\"\nbindings_passthrough = []\n[bindings]\n", *layouts));
    EXPECT_EQ(layouts->layout_reads(), 0);
    // Both reads share one service, so its count adds up: 0 after the first text, 1 after this
    // one.
    ASSERT_TRUE(parse_config_toml("[windows.a]\ntitle = \"x\"\nbindings_passthrough = [\"cmd - q\"]\n", *layouts));
    EXPECT_EQ(layouts->layout_reads(), 1);
}

}  // namespace
}  // namespace korvix_engine::formats
