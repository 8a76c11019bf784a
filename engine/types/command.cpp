/*
 * Turns commands, operations and their payload types into the short text used in logs and tests.
 * The text is built from the outside in: a variant's index picks its name, and if a payload_text
 * overload exists for the active alternative, its result follows in parentheses. A Window payload
 * is itself an Operation, so the same helper runs again one level down. The stream operators for
 * the command types write that same text, so the two forms cannot drift apart.
 */
#include "engine/types/command.h"

#include <array>
#include <charconv>
#include <ostream>

namespace korvix_engine::types {
namespace {

// Names in the variants' declaration order.
constexpr std::array<std::string_view, std::variant_size_v<Operation::Variant>> operation_names = {
    "Focus", "Swap", "Center", "Resize", "ResizeVertical", "SetWidth", "FullWidth",
    "ToggleFocus", "ExitFocus", "ToNextDisplay", "Equalize", "Balance", "Manage", "Stack",
    "ToggleTabbedDisplay", "Snap", "Virtual", "FocusOrVirtual", "VirtualNumber", "VirtualAdd",
    "VirtualMove", "VirtualMoveNumber", "FocusUnmanaged", "FocusManaged", "RaiseFloating",
    "ToggleFloatingLayer", "CopyRule"};

// Must follow the order of Command::Variant, since the name is picked by index. The array size
// rejects a surplus name, but two swapped names still compile and print the wrong command, and a
// forgotten one prints as empty text.
constexpr std::array<std::string_view, std::variant_size_v<Command::Variant>> command_names = {
    "Window", "Mouse", "Quit", "Restart", "PrintState", "TogglePause"};

// Shortest text that reads back exactly; whole numbers keep a ".0".
std::string number_text(double value) {
    // The shortest form of a double needs at most 24 characters, so 32 always suffice and the
    // error code is not looked at.
    std::array<char, 32> buffer{};
    const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
    std::string text(buffer.data(), end);
    // 1.0 comes out as "1" and gains ".0", while 0.5 already has its point. The "e" leaves
    // exponent forms alone and the "n" does the same for "inf" and "nan".
    if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
    return text;
}

// Having an overload here is what gives a variant its parentheses. A new operation with a payload
// but no overload still compiles and prints its bare name.
std::string payload_text(const Operation::Focus& op) { return to_debug_string(op.direction); }
std::string payload_text(const Operation::Swap& op) { return to_debug_string(op.direction); }
std::string payload_text(const Operation::Resize& op) { return to_debug_string(op.direction); }
std::string payload_text(const Operation::ResizeVertical& op) { return to_debug_string(op.direction); }
std::string payload_text(const Operation::SetWidth& op) { return number_text(op.ratio); }
std::string payload_text(const Operation::ToNextDisplay& op) { return to_debug_string(op.follow); }
std::string payload_text(const Operation::Stack& op) { return op.stack ? "true" : "false"; }
std::string payload_text(const Operation::Virtual& op) { return to_debug_string(op.direction); }
std::string payload_text(const Operation::FocusOrVirtual& op) { return to_debug_string(op.direction); }
// Prints the stored 0-based index, so the words "virtualnum 3" show up as VirtualNumber(2).
std::string payload_text(const Operation::VirtualNumber& op) { return std::to_string(op.index); }
std::string payload_text(const Operation::VirtualMove& op) {
    return to_debug_string(op.direction) + ", " + to_debug_string(op.follow);
}
std::string payload_text(const Operation::VirtualMoveNumber& op) {
    return std::to_string(op.index) + ", " + to_debug_string(op.follow);
}
// Steps down into the operation, which gives the nested form such as Window(Focus(West)).
std::string payload_text(const Command::Window& command) { return to_debug_string(command.operation); }
std::string payload_text(const Command::Mouse& command) { return to_debug_string(command.operation); }

// Variants without a payload print their name alone.
template <class T>
constexpr bool has_payload = requires(const T& value) { payload_text(value); };

template <class Variant, std::size_t N>
std::string variant_text(const Variant& value, const std::array<std::string_view, N>& names) {
    std::string text(names[value.index()]);
    std::visit(
        [&](const auto& alternative) {
            // The test has to be made at compile time: for an alternative without an overload the
            // call below would not compile.
            if constexpr (has_payload<std::decay_t<decltype(alternative)>>) {
                text += '(' + payload_text(alternative) + ')';
            }
        },
        value);
    return text;
}

}  // namespace

std::string to_debug_string(Direction direction) {
    switch (direction.kind()) {
        case Direction::Kind::North: return "North";
        case Direction::Kind::South: return "South";
        case Direction::Kind::West: return "West";
        case Direction::Kind::East: return "East";
        case Direction::Kind::First: return "First";
        case Direction::Kind::Last: return "Last";
        // The index is 0-based here too: the third window prints as Nth(2).
        case Direction::Kind::Nth: return "Nth(" + std::to_string(direction.index()) + ")";
    }
    // Reached only by a kind outside the enumerators. With no default case in the switch,
    // compilers can warn when a new kind is left out.
    return "Direction(?)";
}

std::string to_debug_string(ResizeDirection direction) {
    switch (direction) {
        case ResizeDirection::Grow: return "Grow";
        case ResizeDirection::Shrink: return "Shrink";
        case ResizeDirection::Cycle: return "Cycle";
    }
    return "ResizeDirection(?)";
}

std::string to_debug_string(FollowMode mode) {
    return mode == FollowMode::Follow ? "Follow" : "Stay";
}

// The enum has a single value, so the argument is not read. A second value would print the same
// text until this function tells them apart.
std::string to_debug_string(MouseOperation) { return "ToNextDisplay"; }

std::string to_debug_string(const Operation& operation) {
    return variant_text(operation.value, operation_names);
}

std::string to_debug_string(const Command& command) {
    return variant_text(command.value, command_names);
}

std::ostream& operator<<(std::ostream& out, Direction direction) { return out << to_debug_string(direction); }
std::ostream& operator<<(std::ostream& out, ResizeDirection direction) { return out << to_debug_string(direction); }
std::ostream& operator<<(std::ostream& out, FollowMode mode) { return out << to_debug_string(mode); }
std::ostream& operator<<(std::ostream& out, MouseOperation operation) { return out << to_debug_string(operation); }
std::ostream& operator<<(std::ostream& out, const Operation& operation) { return out << to_debug_string(operation); }
std::ostream& operator<<(std::ostream& out, const Command& command) { return out << to_debug_string(command); }
std::ostream& operator<<(std::ostream& out, const ParseError& error) { return out << error.message; }

}  // namespace korvix_engine::types
