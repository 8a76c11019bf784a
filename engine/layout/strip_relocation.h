#pragma once
// Where a workspace strip goes when its display changes: it moves with the
// display's usable top-left corner, a hidden row stays parked just inside the
// display's lower-right corner, and a strip whose display went away waits as an
// orphan until its Space shows up on another display.

#include <cstdint>
#include <optional>

#include "engine/layout/geometry.h"

namespace korvix_engine::layout {

// A hidden row's origin sits this far inside the display's lower-right corner.
inline constexpr std::int32_t kParkedRowInset = 10;

constexpr Point parked_row_origin(Point lower_right) {
    return {sub_sat(lower_right.x, kParkedRowInset), sub_sat(lower_right.y, kParkedRowInset)};
}

// A strip's origin and the two origins it may be heading for.
struct StripPlacement {
    Point position;
    std::optional<Point> return_origin;  // a hidden row's place when shown again
    std::optional<Point> pending;        // a move under way
    friend bool operator==(const StripPlacement&, const StripPlacement&) = default;
};

// The strip on its display after a change. With the display's old usable
// top-left, every origin moves by as much as that corner moved; without it
// (a strip new to this display) every origin goes to the new corner. A hidden
// row (one with a return origin) is parked at the new lower-right corner, and so
// is its pending move.
StripPlacement relocate_strip(const StripPlacement& strip, std::optional<Point> old_top_left, Point top_left,
                              Point lower_right);

// How an orphaned strip is settled, by the first rule that applies.
enum class OrphanRule : std::uint8_t {
    Despawn,     // an empty row other than a Space's first: nothing to keep
    ClearTimer,  // it has a display again: only its orphan timer is left to remove
    Rescue,      // its timer ran out: its windows must not stay in a strip nobody shows
    Rehome,      // look for a display that lists its Space now
};
OrphanRule orphan_rule(bool has_columns, std::uint32_t virtual_index, bool has_display, bool timer_finished);

}  // namespace korvix_engine::layout
