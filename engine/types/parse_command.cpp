/*
 * Reads a list of words into a Command or a ParseError whose message quotes the offending text.
 * Both parse_command overloads end in parse_words, which settles the first word and hands what
 * follows "window" to parse_window_operation. That function in turn relies on the word readers for
 * directions, resize directions and workspace numbers, and passes their errors up unchanged.
 * Numbers are 1-based in words and 0-based in the resulting values. Nothing is kept between calls.
 */
#include "engine/types/parse_command.h"

#include <charconv>
#include <optional>
#include <vector>

#include "engine/types/text_escape.h"

namespace korvix_engine::types {
namespace {

// A number word: an optional "+", then one or more ASCII digits whose value fits T.
// "-1", "1.5", "+" and "" are not numbers, nor is a value that overflows T.
template <class T>
std::optional<T> parse_number(std::string_view word) {
    // from_chars does not accept a leading plus, so it is dropped here. Only one goes: "++1" still
    // starts with "+" afterwards and fails the digit check.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    // The empty test comes first because front() needs a character; it also catches a lone "+".
    // The digit test turns away a minus sign whatever T is.
    if (word.empty() || word.front() < '0' || word.front() > '9') return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    // An overflow is reported through the error code. The end check catches trailing text: for
    // "1.5" from_chars succeeds with 1 but stops at the point.
    if (error != std::errc{} || end != word.data() + word.size()) return std::nullopt;
    return value;
}

// The prefix brings the opening quote and this function adds the closing one, so a prefix has to
// end in "'".
ParseError error_with_word(std::string_view prefix, std::string_view word) {
    return ParseError{std::string(prefix) + escape_control_characters(word) + "'"};
}

ParseError error_with_list(std::string_view prefix, std::span<const std::string_view> words) {
    return ParseError{std::string(prefix) + quote_word_list(words) + "'"};
}

using Words = std::span<const std::string_view>;

// Takes the words after "window". Operations are tried in three groups: those that need no
// argument, those with an optional one, and those that cannot do without.
ParseResult<Operation> parse_window_operation(Words rest) {
    const auto invalid = [&] { return korvix::fail(error_with_list("invalid command '", rest)); };
    if (rest.empty()) return invalid();
    const std::string_view word = rest[0];
    // Keeps a missing argument apart from an empty one: "focus" alone is an invalid command, while
    // "focus" followed by "" is an unhandled direction.
    const std::optional<std::string_view> argument =
        rest.size() > 1 ? std::optional(rest[1]) : std::nullopt;

    // Operations without an argument.
    if (word == "center") return Operation{Operation::Center{}};
    if (word == "grow") return Operation{Operation::Resize{ResizeDirection::Grow}};
    if (word == "shrink") return Operation{Operation::Resize{ResizeDirection::Shrink}};
    if (word == "stack") return Operation{Operation::Stack{true}};
    if (word == "unstack") return Operation{Operation::Stack{false}};
    if (word == "manage") return Operation{Operation::Manage{}};
    if (word == "balance") return Operation{Operation::Balance{}};
    if (word == "equalize") return Operation{Operation::Equalize{}};
    if (word == "copyrule") return Operation{Operation::CopyRule{}};
    if (word == "fullwidth") return Operation{Operation::FullWidth{}};
    if (word == "exitfocus") return Operation{Operation::ExitFocus{}};
    if (word == "togglefocus") return Operation{Operation::ToggleFocus{}};
    if (word == "nextdisplay") return Operation{Operation::ToNextDisplay{FollowMode::Follow}};
    if (word == "nextdisplaysend") return Operation{Operation::ToNextDisplay{FollowMode::Stay}};
    if (word == "virtualadd") return Operation{Operation::VirtualAdd{}};
    if (word == "tabbeddisplay") return Operation{Operation::ToggleTabbedDisplay{}};
    if (word == "snap") return Operation{Operation::Snap{}};
    if (word == "togglefloatlayer") return Operation{Operation::ToggleFloatingLayer{}};

    // Optional argument.
    if (word == "resize") {
        if (!argument) return Operation{Operation::Resize{ResizeDirection::Grow}};
        auto direction = parse_resize_direction(*argument);
        if (!direction) return korvix::fail(std::move(direction).error());
        return Operation{Operation::Resize{*direction}};
    }
    if (word == "vertical") {
        // "vertical <dir>" and "vertical resize [<dir>]" both name the vertical resize.
        std::optional<std::string_view> direction_word = argument;
        // Finds the direction one word later when "resize" stands in between: for "vertical resize
        // shrink" it is rest[2]. With no argument at all rest has one word, so the result is empty
        // and Grow applies below.
        if (!argument || *argument == "resize") {
            direction_word = rest.size() > 2 ? std::optional(rest[2]) : std::nullopt;
        }
        if (!direction_word) return Operation{Operation::ResizeVertical{ResizeDirection::Grow}};
        auto direction = parse_resize_direction(*direction_word);
        if (!direction) return korvix::fail(std::move(direction).error());
        return Operation{Operation::ResizeVertical{*direction}};
    }

    // Required argument.
    static constexpr std::string_view needs_argument[] = {
        "focus", "swap", "raise", "virtual", "virtualnum", "virtualfocus",
        "virtualmove", "virtualsend", "virtualmovenum", "virtualsendnum"};
    bool known = false;
    for (const auto candidate : needs_argument) known = known || candidate == word;
    // An unknown word and a missing argument share one message that quotes the whole rest. Past
    // this line the word is one of the ten above and arg is present, which the final fall-through
    // depends on.
    if (!known || !argument) return invalid();
    const std::string_view arg = *argument;

    if (word == "focus") {
        // These two words are checked before the position reader, which would refuse them as
        // unknown directions.
        if (arg == "managed") return Operation{Operation::FocusManaged{}};
        if (arg == "unmanaged") return Operation{Operation::FocusUnmanaged{}};
        auto direction = Direction::parse_positional(arg);
        if (!direction) return korvix::fail(std::move(direction).error());
        return Operation{Operation::Focus{*direction}};
    }
    if (word == "raise") {
        if (arg == "floating") return Operation{Operation::RaiseFloating{}};
        return invalid();
    }
    // These words take a number and nothing else, so "virtualsendnum west" fails with the
    // workspace message instead of being tried as a direction.
    if (word == "virtualnum" || word == "virtualmovenum" || word == "virtualsendnum") {
        auto index = parse_virtual_workspace_number(arg);
        if (!index) return korvix::fail(std::move(index).error());
        if (word == "virtualnum") return Operation{Operation::VirtualNumber{*index}};
        const auto follow = word == "virtualmovenum" ? FollowMode::Follow : FollowMode::Stay;
        return Operation{Operation::VirtualMoveNumber{*index, follow}};
    }
    if ((word == "virtual" || word == "virtualmove" || word == "virtualsend") &&
        parse_number<std::uint32_t>(arg)) {
        // Reads the number again, this time rejecting 0 and making it 0-based: "virtualmove 2"
        // gives index 1 with Follow.
        auto index = parse_virtual_workspace_number(arg);
        if (!index) return korvix::fail(std::move(index).error());
        if (word == "virtual") return Operation{Operation::VirtualNumber{*index}};
        const auto follow = word == "virtualmove" ? FollowMode::Follow : FollowMode::Stay;
        return Operation{Operation::VirtualMoveNumber{*index, follow}};
    }

    // The rest take a direction word: swap, virtualfocus, virtual, virtualmove, virtualsend.
    auto direction = Direction::parse(arg);
    if (!direction) return korvix::fail(std::move(direction).error());
    if (word == "swap") return Operation{Operation::Swap{*direction}};
    if (word == "virtualfocus") return Operation{Operation::FocusOrVirtual{*direction}};
    if (word == "virtual") return Operation{Operation::Virtual{*direction}};
    // Only "virtualmove" and "virtualsend" can get here, the other direction words having returned
    // above, so not being the first means Stay.
    const auto follow = word == "virtualmove" ? FollowMode::Follow : FollowMode::Stay;
    return Operation{Operation::VirtualMove{*direction, follow}};
}

ParseResult<Command> parse_words(Words words) {
    const std::string_view first = words.empty() ? std::string_view() : words[0];
    // An empty list matches none of the words and falls through to the last line, which reports it
    // as '[]'.
    const bool has_first = !words.empty();
    if (has_first && first == "quit") return Command{Command::Quit{}};
    if (has_first && first == "restart") return Command{Command::Restart{}};
    if (has_first && first == "printstate") return Command{Command::PrintState{}};
    if (has_first && first == "togglepause") return Command{Command::TogglePause{}};
    if (has_first && first == "mouse") {
        if (words.size() > 1 && words[1] == "nextdisplay") {
            return Command{Command::Mouse{MouseOperation::ToNextDisplay}};
        }
        // The quoted list leaves out "mouse" itself, so "mouse next" reports ["next"]. The subspan
        // is valid because there is at least one word.
        return korvix::fail(error_with_list("invalid mouse command '", words.subspan(1)));
    }
    if (has_first && first == "window") {
        auto operation = parse_window_operation(words.subspan(1));
        if (!operation) return korvix::fail(std::move(operation).error());
        return Command{Command::Window{std::move(*operation)}};
    }
    return korvix::fail(error_with_list("unhandled command '", words));
}

}  // namespace

// Takes no numbers, which is why "swap 2" is an error while "focus 2" is a position.
ParseResult<Direction> Direction::parse(std::string_view word) {
    if (word == "north") return north();
    if (word == "south") return south();
    if (word == "west") return west();
    if (word == "east") return east();
    if (word == "first") return first();
    if (word == "last") return last();
    return korvix::fail(error_with_word("unhandled direction '", word));
}

ParseResult<Direction> Direction::parse_positional(std::string_view word) {
    // Read as 64 bits whatever the width of size_t. A number beyond that is no number here and
    // ends up as an unhandled direction.
    const auto number = parse_number<std::uint64_t>(word);
    if (!number) return parse(word);
    // Must precede the subtraction below, where an unsigned 0 would wrap round to the largest
    // position.
    if (*number == 0) return korvix::fail(ParseError{"window numbers start at 1"});
    // Matters only where size_t is narrower than 64 bits: there a position that would be cut short
    // by the cast is refused as an unknown direction.
    if constexpr (sizeof(std::size_t) < sizeof(std::uint64_t)) {
        if (*number - 1 > SIZE_MAX) return parse(word);
    }
    return nth(static_cast<std::size_t>(*number - 1));
}

ParseResult<ResizeDirection> parse_resize_direction(std::string_view word) {
    if (word == "grow") return ResizeDirection::Grow;
    if (word == "shrink") return ResizeDirection::Shrink;
    if (word == "cycle") return ResizeDirection::Cycle;
    return korvix::fail(error_with_word("unhandled resize direction '", word));
}

ParseResult<std::uint32_t> parse_virtual_workspace_number(std::string_view word) {
    const auto number = parse_number<std::uint32_t>(word);
    if (!number) return korvix::fail(error_with_word("unhandled virtual workspace '", word));
    // Zero gets its own message, and catching it first keeps the subtraction from wrapping: "1"
    // gives 0, the lowest index.
    if (*number == 0) return korvix::fail(ParseError{"virtual workspace numbers start at 1"});
    return *number - 1;
}

ParseResult<Command> parse_command(std::span<const std::string_view> words) {
    return parse_words(words);
}

ParseResult<Command> parse_command(std::span<const std::string> words) {
    // The views point into the caller's strings, which need to live only for this call: commands
    // hold plain values and an error owns its message.
    std::vector<std::string_view> views(words.begin(), words.end());
    return parse_words(views);
}

}  // namespace korvix_engine::types
