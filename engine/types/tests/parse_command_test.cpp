/*
 * Checks the command grammar through its visible results: each list of words is parsed and
 * compared, as text, with the expected debug form or the exact error message. Because the
 * comparison goes through to_debug_string, these tests pin down the printed names as well as the
 * parser. Further tests cover escaping in messages, comparison of values, operations that no words
 * can build, and the word readers called directly.
 */
#include "engine/types/parse_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvix_engine::types {
namespace {

using Words = std::vector<std::string>;

// Either the command's debug form or the exact error message.
struct Case {
    Words words;
    // Failures start with "error: ", as outcome() writes them, so an error text cannot be mistaken
    // for a debug form.
    std::string expected;
};

// Folds both results into one string, which lets a single table hold good and bad input. A vector
// of strings selects the std::string overload of parse_command, so the conversion to views is
// exercised too.
std::string outcome(const Words& words) {
    auto result = parse_command(words);
    return result ? to_debug_string(*result) : "error: " + result.error().message;
}

TEST(ParseCommand, WordsGiveCommandsOrExactMessages) {
    // Limits come in pairs. The largest 64-bit position is accepted and one more is an unhandled
    // direction; workspace numbers do the same at 4294967295 and 4294967296. The message for the
    // oversized workspace depends on the word: "virtual" falls back to directions, "virtualnum"
    // does not. The row with empty braces is an empty word list.
    const std::vector<Case> cases = {
        // Focus takes positions as well as directions; position words are 1-based.
        {{"window", "focus", "west"}, "Window(Focus(West))"},
        {{"window", "focus", "3"}, "Window(Focus(Nth(2)))"},
        {{"window", "focus", "+3"}, "Window(Focus(Nth(2)))"},
        {{"window", "focus", "03"}, "Window(Focus(Nth(2)))"},
        {{"window", "focus", "18446744073709551615"}, "Window(Focus(Nth(18446744073709551614)))"},
        {{"window", "focus", "18446744073709551616"},
         "error: unhandled direction '18446744073709551616'"},
        {{"window", "focus", "0"}, "error: window numbers start at 1"},
        {{"window", "focus", "+0"}, "error: window numbers start at 1"},
        {{"window", "focus", "left"}, "error: unhandled direction 'left'"},
        {{"window", "focus", "-1"}, "error: unhandled direction '-1'"},
        {{"window", "focus", "1.5"}, "error: unhandled direction '1.5'"},
        {{"window", "focus", "+"}, "error: unhandled direction '+'"},
        {{"window", "focus", "++1"}, "error: unhandled direction '++1'"},
        {{"window", "focus", ""}, "error: unhandled direction ''"},
        {{"window", "focus", "managed"}, "Window(FocusManaged)"},
        {{"window", "focus", "unmanaged"}, "Window(FocusUnmanaged)"},
        {{"window", "swap", "first"}, "Window(Swap(First))"},
        {{"window", "swap", "2"}, "error: unhandled direction '2'"},
        // Resizing.
        {{"window", "resize"}, "Window(Resize(Grow))"},
        {{"window", "resize", "cycle"}, "Window(Resize(Cycle))"},
        {{"window", "resize", "wider"}, "error: unhandled resize direction 'wider'"},
        {{"window", "grow"}, "Window(Resize(Grow))"},
        {{"window", "shrink"}, "Window(Resize(Shrink))"},
        {{"window", "vertical"}, "Window(ResizeVertical(Grow))"},
        {{"window", "vertical", "resize"}, "Window(ResizeVertical(Grow))"},
        {{"window", "vertical", "resize", "shrink"}, "Window(ResizeVertical(Shrink))"},
        {{"window", "vertical", "shrink"}, "Window(ResizeVertical(Shrink))"},
        {{"window", "vertical", "resize", "up"}, "error: unhandled resize direction 'up'"},
        {{"window", "vertical", "up"}, "error: unhandled resize direction 'up'"},
        // Workspaces: "virtual" and friends take a number or a direction.
        {{"window", "virtual", "4"}, "Window(VirtualNumber(3))"},
        {{"window", "virtual", "north"}, "Window(Virtual(North))"},
        {{"window", "virtual", "0"}, "error: virtual workspace numbers start at 1"},
        {{"window", "virtual", "4294967296"}, "error: unhandled direction '4294967296'"},
        {{"window", "virtualnum", "3"}, "Window(VirtualNumber(2))"},
        {{"window", "virtualnum", "x"}, "error: unhandled virtual workspace 'x'"},
        {{"window", "virtualnum", "4294967296"}, "error: unhandled virtual workspace '4294967296'"},
        {{"window", "virtualnum", "4294967295"}, "Window(VirtualNumber(4294967294))"},
        {{"window", "virtualfocus", "south"}, "Window(FocusOrVirtual(South))"},
        {{"window", "virtualfocus", "2"}, "error: unhandled direction '2'"},
        {{"window", "virtualmove", "x"}, "error: unhandled direction 'x'"},
        {{"window", "virtualmove", "east"}, "Window(VirtualMove(East, Follow))"},
        {{"window", "virtualsend", "last"}, "Window(VirtualMove(Last, Stay))"},
        {{"window", "virtualmove", "2"}, "Window(VirtualMoveNumber(1, Follow))"},
        {{"window", "virtualsend", "2"}, "Window(VirtualMoveNumber(1, Stay))"},
        {{"window", "virtualmovenum", "9"}, "Window(VirtualMoveNumber(8, Follow))"},
        {{"window", "virtualsendnum", "1"}, "Window(VirtualMoveNumber(0, Stay))"},
        {{"window", "virtualsendnum", "west"}, "error: unhandled virtual workspace 'west'"},
        {{"window", "virtualadd"}, "Window(VirtualAdd)"},
        // Argument-free operations.
        {{"window", "center"}, "Window(Center)"},
        {{"window", "stack"}, "Window(Stack(true))"},
        {{"window", "unstack"}, "Window(Stack(false))"},
        {{"window", "manage"}, "Window(Manage)"},
        {{"window", "balance"}, "Window(Balance)"},
        {{"window", "equalize"}, "Window(Equalize)"},
        {{"window", "copyrule"}, "Window(CopyRule)"},
        {{"window", "fullwidth"}, "Window(FullWidth)"},
        {{"window", "exitfocus"}, "Window(ExitFocus)"},
        {{"window", "togglefocus"}, "Window(ToggleFocus)"},
        {{"window", "nextdisplay"}, "Window(ToNextDisplay(Follow))"},
        {{"window", "nextdisplaysend"}, "Window(ToNextDisplay(Stay))"},
        {{"window", "tabbeddisplay"}, "Window(ToggleTabbedDisplay)"},
        {{"window", "snap"}, "Window(Snap)"},
        {{"window", "togglefloatlayer"}, "Window(ToggleFloatingLayer)"},
        {{"window", "raise", "floating"}, "Window(RaiseFloating)"},
        // Missing or unknown operation words quote the rest of the list.
        {{"window"}, "error: invalid command '[]'"},
        {{"window", "focus"}, "error: invalid command '[\"focus\"]'"},
        {{"window", "virtualnum"}, "error: invalid command '[\"virtualnum\"]'"},
        {{"window", "raise", "all"}, "error: invalid command '[\"raise\", \"all\"]'"},
        {{"window", "Center"}, "error: invalid command '[\"Center\"]'"},
        // Top-level words.
        {{"quit"}, "Quit"},
        {{"quit", "now"}, "Quit"},
        {{"restart"}, "Restart"},
        {{"printstate"}, "PrintState"},
        {{"togglepause"}, "TogglePause"},
        {{"mouse", "nextdisplay"}, "Mouse(ToNextDisplay)"},
        {{"mouse"}, "error: invalid mouse command '[]'"},
        {{"mouse", "next"}, "error: invalid mouse command '[\"next\"]'"},
        {{}, "error: unhandled command '[]'"},
        {{"Quit"}, "error: unhandled command '[\"Quit\"]'"},
        {{"bogus", "1"}, "error: unhandled command '[\"bogus\", \"1\"]'"},
        {{"window", "center", "extra"}, "Window(Center)"},
    };
    for (const auto& c : cases) {
        // Adds the row's words to a failure report, since the line number is the same for every
        // row. EXPECT_EQ lets the loop go on, so one run shows all failing rows.
        SCOPED_TRACE(testing::PrintToString(c.words));
        EXPECT_EQ(outcome(c.words), c.expected);
    }
}

// The expected strings are escaped twice, once for C++ and once by the parser: "\\n" in the source
// stands for a backslash and an "n" in the message.
TEST(ParseCommand, MessagesKeepQuotedUserTextOnOneLine) {
    // Quote and backslash are escaped inside the quoted list; control characters and
    // bytes that are not UTF-8 are escaped everywhere so the message stays one line.
    EXPECT_EQ(outcome({"say \"hi\\", "x"}),
              "error: unhandled command '[\"say \\\"hi\\\\\", \"x\"]'");
    // Tab, newline and carriage return have short escapes; 0x01 and 0x7f take the four-digit form.
    EXPECT_EQ(outcome({"a\nb", "\t\r\x01\x7f"}),
              "error: unhandled command '[\"a\\nb\", \"\\t\\r\\u0001\\u007f\"]'");
    // A message quoting a single word escapes control characters just as the list form does.
    EXPECT_EQ(outcome({"window", "swap", "we\nst"}), "error: unhandled direction 'we\\nst'");
    // The apostrophe stays as it is, although the message itself uses that character as its quote.
    EXPECT_EQ(outcome({"window", "swap", "it's"}), "error: unhandled direction 'it's'");
    // The byte 0xff can never occur in UTF-8, so it is shown by its byte value rather than as a
    // code point.
    EXPECT_EQ(outcome({"window", "resize", "\xff"}), "error: unhandled resize direction '\\xff'");
    // The three bytes are the UTF-8 form of U+2028, the line separator. It is valid text, yet it
    // would break the line, so it is escaped by code point.
    EXPECT_EQ(outcome({"window", "virtualnum", "\xe2\x80\xa8"}),
              "error: unhandled virtual workspace '\\u2028'");
    // Ordinary non-ASCII text passes unchanged.
    EXPECT_EQ(outcome({"fenêtre"}), "error: unhandled command '[\"fenêtre\"]'");
}

TEST(ParseCommand, ValuesCompareByPayload) {
    const Words words = {"window", "virtualsend", "2"};
    const auto parsed = parse_command(words);
    // An assertion, not an expectation: the lines below dereference the result and must not run
    // without a value.
    ASSERT_TRUE(parsed);
    // Two implicit conversions happen here: the operation struct becomes an Operation inside
    // Window, and Window becomes a Command.
    const Command expected = Command::Window{Operation::VirtualMoveNumber{1, FollowMode::Stay}};
    EXPECT_EQ(*parsed, expected);
    // Same variant and index, differing only in the follow mode, so the payload has to take part
    // in the comparison.
    EXPECT_NE(*parsed, Command(Command::Window{Operation::VirtualMoveNumber{1, FollowMode::Follow}}));
    // The index is 1 in both, but the alternatives differ, and variants holding different
    // alternatives are never equal.
    EXPECT_NE(*parsed, Command(Command::Window{Operation::VirtualNumber{1}}));
    // Guards the dereference on the next line, since the pointer is null for anything but a window
    // command.
    ASSERT_NE(parsed->window_operation(), nullptr);
    EXPECT_TRUE(parsed->window_operation()->is<Operation::VirtualMoveNumber>());
    EXPECT_EQ(Command(Command::Quit{}).window_operation(), nullptr);

    EXPECT_EQ(Direction::nth(2), Direction::nth(2));
    EXPECT_NE(Direction::nth(2), Direction::nth(3));
    // Both store index 0, so it is the kind that keeps them apart: "first" is not the same value
    // as position 1.
    EXPECT_NE(Direction::first(), Direction::nth(0));
}

// SetWidth has no word in the grammar, so the table above cannot reach it or the number formatting
// behind it.
TEST(ParseCommand, DebugFormsOfOperationsBuiltInCode) {
    EXPECT_EQ(to_debug_string(Command::Window{Operation::SetWidth{0.5}}), "Window(SetWidth(0.5))");
    // The shortest text of 1.0 is "1"; the added ".0" keeps it recognisable as a ratio.
    EXPECT_EQ(to_debug_string(Command::Window{Operation::SetWidth{1.0}}), "Window(SetWidth(1.0))");
    // Guards against long digit strings: the output is the shortest text that reads back as the
    // same double.
    EXPECT_EQ(to_debug_string(Command::Window{Operation::SetWidth{0.667}}), "Window(SetWidth(0.667))");
}

// Calls the readers without a surrounding command, so a failure here points at the reader and not
// at the grammar around it.
TEST(WordReaders, ReadTheirOwnWordsAndNameTheBadOne) {
    EXPECT_EQ(*Direction::parse("east"), Direction::east());
    // A capital letter is enough to miss, and the message quotes the word as it was given.
    EXPECT_EQ(Direction::parse("East").error().message, "unhandled direction 'East'");
    // Not a number, so the positional reader passes the word on to Direction::parse.
    EXPECT_EQ(*Direction::parse_positional("last"), Direction::last());
    EXPECT_EQ(*Direction::parse_positional("1"), Direction::nth(0));
    EXPECT_EQ(*parse_resize_direction("shrink"), ResizeDirection::Shrink);
    // The plus is dropped and the leading zero is read as decimal, not octal: "+07" is 7, which
    // becomes index 6.
    EXPECT_EQ(*parse_virtual_workspace_number("+07"), 6u);
    // An empty word is not a number and is quoted as such, whereas the "0" below is a number and
    // gets the message about where counting starts.
    EXPECT_EQ(parse_virtual_workspace_number("").error().message, "unhandled virtual workspace ''");
    EXPECT_EQ(parse_virtual_workspace_number("0").error().message,
              "virtual workspace numbers start at 1");
}

}  // namespace
}  // namespace korvix_engine::types
