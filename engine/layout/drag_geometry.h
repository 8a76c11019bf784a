#pragma once
// The maths of moving and resizing windows by hand: which edge a modifier grab
// takes, how far a resize may go, when a dropped window counts as moved, and
// where its column lands among the others.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// What a modifier drag does: the start edge (left, or top on a vertical strip)
// follows the pointer, the end edge does, or the whole window does.
enum class DragMode : std::uint8_t { ResizeStart = 0, ResizeEnd = 1, Relocate = 2 };

// A primary-button grab this close to an edge resizes (at most a third of the window).
inline constexpr std::int32_t kDragEdgeZone = 24;
// A resize never makes a window smaller than this, or than it was at the grab.
inline constexpr std::int32_t kDragMinimumSize = 160;

// The mode of a grab at `pointer` on a window spanning `start`..`end` along the
// strip's axis. The secondary button always resizes, at the nearer edge (a tie
// takes the end edge).
DragMode drag_mode(bool secondary_button, std::int32_t pointer, std::int32_t start, std::int32_t end);

// A window's span along one axis after a resize step.
struct Span {
    std::int32_t start = 0;
    std::int32_t size = 0;
    friend bool operator==(const Span&, const Span&) = default;
};

// The span after the pointer moved `delta` since the grab, for a window that
// spanned `start`..`end` then. The size stays between min(size at grab, 160)
// and the larger of `max_extent` and the size at grab; a start-edge resize keeps
// the end edge where it was. Relocation leaves the span unchanged.
Span drag_resize(DragMode mode, std::int32_t delta, std::int32_t start, std::int32_t end, std::int32_t max_extent);

// A hand-moved window is re-placed only when its corner moved this far on an axis.
inline constexpr std::int32_t kDragCarry = 16;
// A hand-resized window's recorded size is replaced only beyond this difference.
inline constexpr std::int32_t kDragSizeTolerance = 2;

bool carried_far_enough(Point origin, Point now);
bool size_differs(Size frame, Size recorded);

// The middle of two coordinates, truncated toward zero.
std::int32_t midpoint(std::int32_t a, std::int32_t b);

// Where a dropped column goes: the number of other columns (all but `own`)
// whose centre lies strictly before `centre`. Columns without a known centre do
// not count.
std::size_t drop_index(std::span<const std::optional<std::int32_t>> column_centres, std::size_t own,
                       std::int32_t centre);

// The first slot rectangle that holds the point, edges included.
std::optional<std::size_t> slot_at(std::span<const Rect> slots, Point point);

}  // namespace korvix_engine::layout
