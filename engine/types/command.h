#pragma once
// One request to the window manager (focus west, move to workspace 3, quit) and the
// direction types its operations carry. Plain values: copyable, comparable, and each
// variant prints under its own name ("Window(Focus(Nth(2)))") for logs and tests.
// The word grammar that builds them lives in engine/types/parse_command.h.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "base/result.h"

namespace korvix_engine::types {

// The failure of every word reader here: one message, shown unchanged.
struct ParseError {
    std::string message;
    friend bool operator==(const ParseError&, const ParseError&) = default;
};

template <class T>
using ParseResult = korvix::Result<T, ParseError>;

class Direction {
public:
    enum class Kind : std::uint8_t { North, South, West, East, First, Last, Nth };

    static constexpr Direction north() { return Direction(Kind::North, 0); }
    static constexpr Direction south() { return Direction(Kind::South, 0); }
    static constexpr Direction west() { return Direction(Kind::West, 0); }
    static constexpr Direction east() { return Direction(Kind::East, 0); }
    static constexpr Direction first() { return Direction(Kind::First, 0); }
    static constexpr Direction last() { return Direction(Kind::Last, 0); }
    // The window at a 0-based position ("window focus 3" is nth(2)).
    static constexpr Direction nth(std::size_t index) { return Direction(Kind::Nth, index); }

    // One of "north", "south", "west", "east", "first", "last".
    static ParseResult<Direction> parse(std::string_view word);
    // A 1-based position number gives nth(n - 1); any other word goes to parse().
    static ParseResult<Direction> parse_positional(std::string_view word);

    constexpr Kind kind() const { return kind_; }
    // Meaningful for Kind::Nth only; 0 for the others.
    constexpr std::size_t index() const { return index_; }

    friend constexpr bool operator==(Direction, Direction) = default;

private:
    constexpr Direction(Kind kind, std::size_t index) : kind_(kind), index_(index) {}
    Kind kind_;
    std::size_t index_;
};

enum class ResizeDirection : std::uint8_t { Grow, Shrink, Cycle };

// "grow", "shrink" or "cycle".
ParseResult<ResizeDirection> parse_resize_direction(std::string_view word);

// Whether the view goes with a window sent to another display or workspace.
enum class FollowMode : std::uint8_t { Follow, Stay };

enum class MouseOperation : std::uint8_t { ToNextDisplay };

// A 1-based workspace number ("3") gives its 0-based index (2).
ParseResult<std::uint32_t> parse_virtual_workspace_number(std::string_view word);

// The payload of Command::Window.
struct Operation {
    struct Focus { Direction direction; friend bool operator==(const Focus&, const Focus&) = default; };
    struct Swap { Direction direction; friend bool operator==(const Swap&, const Swap&) = default; };
    struct Center { friend bool operator==(const Center&, const Center&) = default; };
    struct Resize { ResizeDirection direction; friend bool operator==(const Resize&, const Resize&) = default; };
    struct ResizeVertical {
        ResizeDirection direction;
        friend bool operator==(const ResizeVertical&, const ResizeVertical&) = default;
    };
    // Built only by the engine's other parts; no words name it.
    struct SetWidth { double ratio; friend bool operator==(const SetWidth&, const SetWidth&) = default; };
    struct FullWidth { friend bool operator==(const FullWidth&, const FullWidth&) = default; };
    struct ToggleFocus { friend bool operator==(const ToggleFocus&, const ToggleFocus&) = default; };
    struct ExitFocus { friend bool operator==(const ExitFocus&, const ExitFocus&) = default; };
    struct ToNextDisplay { FollowMode follow; friend bool operator==(const ToNextDisplay&, const ToNextDisplay&) = default; };
    struct Equalize { friend bool operator==(const Equalize&, const Equalize&) = default; };
    struct Balance { friend bool operator==(const Balance&, const Balance&) = default; };
    struct Manage { friend bool operator==(const Manage&, const Manage&) = default; };
    // true stacks, false unstacks.
    struct Stack { bool stack; friend bool operator==(const Stack&, const Stack&) = default; };
    struct ToggleTabbedDisplay {
        friend bool operator==(const ToggleTabbedDisplay&, const ToggleTabbedDisplay&) = default;
    };
    struct Snap { friend bool operator==(const Snap&, const Snap&) = default; };
    struct Virtual { Direction direction; friend bool operator==(const Virtual&, const Virtual&) = default; };
    struct FocusOrVirtual {
        Direction direction;
        friend bool operator==(const FocusOrVirtual&, const FocusOrVirtual&) = default;
    };
    // 0-based workspace index.
    struct VirtualNumber { std::uint32_t index; friend bool operator==(const VirtualNumber&, const VirtualNumber&) = default; };
    struct VirtualAdd { friend bool operator==(const VirtualAdd&, const VirtualAdd&) = default; };
    struct VirtualMove {
        Direction direction;
        FollowMode follow;
        friend bool operator==(const VirtualMove&, const VirtualMove&) = default;
    };
    struct VirtualMoveNumber {
        std::uint32_t index;
        FollowMode follow;
        friend bool operator==(const VirtualMoveNumber&, const VirtualMoveNumber&) = default;
    };
    struct FocusUnmanaged { friend bool operator==(const FocusUnmanaged&, const FocusUnmanaged&) = default; };
    struct FocusManaged { friend bool operator==(const FocusManaged&, const FocusManaged&) = default; };
    struct RaiseFloating { friend bool operator==(const RaiseFloating&, const RaiseFloating&) = default; };
    struct ToggleFloatingLayer {
        friend bool operator==(const ToggleFloatingLayer&, const ToggleFloatingLayer&) = default;
    };
    struct CopyRule { friend bool operator==(const CopyRule&, const CopyRule&) = default; };

    // Declaration order is the variants' order.
    using Variant = std::variant<Focus, Swap, Center, Resize, ResizeVertical, SetWidth, FullWidth,
                                 ToggleFocus, ExitFocus, ToNextDisplay, Equalize, Balance, Manage,
                                 Stack, ToggleTabbedDisplay, Snap, Virtual, FocusOrVirtual,
                                 VirtualNumber, VirtualAdd, VirtualMove, VirtualMoveNumber,
                                 FocusUnmanaged, FocusManaged, RaiseFloating, ToggleFloatingLayer,
                                 CopyRule>;

    template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&>>>
    constexpr Operation(T&& operation) : value(std::forward<T>(operation)) {}

    template <class T>
    constexpr bool is() const { return std::holds_alternative<T>(value); }
    template <class T>
    constexpr const T* get_if() const { return std::get_if<T>(&value); }

    friend bool operator==(const Operation&, const Operation&) = default;

    Variant value;
};

struct Command {
    struct Window { Operation operation; friend bool operator==(const Window&, const Window&) = default; };
    struct Mouse { MouseOperation operation; friend bool operator==(const Mouse&, const Mouse&) = default; };
    struct Quit { friend bool operator==(const Quit&, const Quit&) = default; };
    struct Restart { friend bool operator==(const Restart&, const Restart&) = default; };
    struct PrintState { friend bool operator==(const PrintState&, const PrintState&) = default; };
    struct TogglePause { friend bool operator==(const TogglePause&, const TogglePause&) = default; };

    using Variant = std::variant<Window, Mouse, Quit, Restart, PrintState, TogglePause>;

    template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&>>>
    constexpr Command(T&& command) : value(std::forward<T>(command)) {}

    template <class T>
    constexpr bool is() const { return std::holds_alternative<T>(value); }
    template <class T>
    constexpr const T* get_if() const { return std::get_if<T>(&value); }
    // The window operation, or null for the other commands.
    const Operation* window_operation() const {
        const auto* window = get_if<Window>();
        return window ? &window->operation : nullptr;
    }

    friend bool operator==(const Command&, const Command&) = default;

    Variant value;
};

// Debug forms: each variant under its own name, payloads in parentheses,
// e.g. "Window(VirtualMoveNumber(1, Stay))".
std::string to_debug_string(Direction direction);
std::string to_debug_string(ResizeDirection direction);
std::string to_debug_string(FollowMode mode);
std::string to_debug_string(MouseOperation operation);
std::string to_debug_string(const Operation& operation);
std::string to_debug_string(const Command& command);

std::ostream& operator<<(std::ostream& out, Direction direction);
std::ostream& operator<<(std::ostream& out, ResizeDirection direction);
std::ostream& operator<<(std::ostream& out, FollowMode mode);
std::ostream& operator<<(std::ostream& out, MouseOperation operation);
std::ostream& operator<<(std::ostream& out, const Operation& operation);
std::ostream& operator<<(std::ostream& out, const Command& command);
std::ostream& operator<<(std::ostream& out, const ParseError& error);

}  // namespace korvix_engine::types
