#pragma once
// Where a window of a horizontal strip goes on screen: its strip-relative place
// plus the strip's offset, parked as a thin sliver at the display edge when it
// lies wholly outside, and whether it moves at once or is animated there.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/layout/function_ref.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

struct PositioningOptions {
    std::int32_t sliver_width = 5;            // points of a parked window left visible
    std::optional<double> sliver_height;      // ratio; unset means 1.0
    std::int32_t padding_left = 0;            // edge paddings (already inside the usable rect)
    std::int32_t padding_right = 0;
    bool virtual_workspace_animations = false;
    friend bool operator==(const PositioningOptions&, const PositioningOptions&) = default;
};

struct WindowPlacementInput {
    Point layout_position;
    Size bounds;
    Point strip_position;
    Rect usable;
    std::int32_t horizontal_padding = 0;
    bool strip_scrolling = false;  // the strip is being swiped
    bool in_stack = false;         // the window sits in a Stack column
    bool snapped = false;          // a snap marker names the strip
    Point current_position;
    // The whole frame of the strip's display and those of the other displays.
    // A window that would lie mostly on another display would show there, so
    // it waits where parking_place puts it instead. Not checked while the
    // display's frame is empty.
    Rect display{};
    std::span<const Rect> other_displays;
};

enum class MoveKind : std::uint8_t { None, Animate, Instant };

struct WindowPlacement {
    Point position;
    Size bounds;
    bool parked = false;
    MoveKind move = MoveKind::None;
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

// Least distance between a window's top and the usable bottom edge.
inline constexpr std::int32_t kBottomGuard = 10;

enum class ParkedSide : std::uint8_t { None, Left, Right };

// Which side of the usable rectangle a window lies wholly beyond at the given
// strip offset, if any: the parking test of place_window.
ParkedSide parked_side(Point layout_position, Size bounds, std::int32_t strip_x, const Rect& usable,
                       std::int32_t horizontal_padding);

// A strip moved sideways from old_x to new_x with nothing else changed: a window
// parked beyond the same edge at both offsets, and not beyond the other edge in
// between, keeps its parked frame, so it needs no new placement.
bool keeps_parked_frame(Point layout_position, Size bounds, std::int32_t old_x, std::int32_t new_x,
                        const Rect& usable, std::int32_t horizontal_padding);

// A run of columns by index, first included, last not.
struct ColumnRange {
    std::size_t first = 0;
    std::size_t last = 0;
    friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
};

// A column's strip-relative left edge; none when it is not known.
using ColumnLeft = FunctionRef<std::optional<std::int32_t>(std::size_t)>;

// The columns whose windows a sideways move of the strip from old_x to new_x
// may bring on, take off or carry across the usable rectangle. Columns sit side
// by side, left edges never decreasing and each column ending where the next
// begins, so every other column lies wholly beyond the same edge at both
// offsets (for any horizontal padding of 0 or more) and keeps its parked
// frames. Found by bisection, reading O(log n) left edges; none when one of
// them is not known.
std::optional<ColumnRange> columns_in_reach(std::size_t count, ColumnLeft left_of, std::int32_t old_x,
                                            std::int32_t new_x, const Rect& usable);

// Whether another display holds more of the frame than `display` does: on
// screen the frame shows there.
bool lies_mostly_on_another_display(const Rect& frame, const Rect& display, std::span<const Rect> others);

// What a window waiting out of sight needs to know of its display: its whole
// frame, its usable rectangle, every other display's frame, and how much of
// the window stays in sight.
struct ParkingRoom {
    Rect display{};
    Rect usable{};
    std::span<const Rect> others;
    std::int32_t sliver = 5;
};

// Where a window of `size` waits that should wait at `wanted`. A window that
// would lie mostly on another display there would show on that display and
// join its Space, so it waits at the first of these places that does not: its
// display's bottom edge below `wanted`, the bottom corner on the other side,
// the one on this side, then the right and the left edge beside the usable
// top, each leaving `sliver` points of it in sight. Where every such place
// shows elsewhere, or the display's frame is empty, `wanted`.
Point parking_place(Point wanted, Size size, const ParkingRoom& room);

// None when the display's usable height is negative (the window is skipped).
std::optional<WindowPlacement> place_window(const WindowPlacementInput& in,
                                            const PositioningOptions& options);

}  // namespace korvix_engine::layout
