#pragma once
// What a horizontal strip's windows were last placed against. While only the
// strip's horizontal offset changes, a window parked beyond the same display
// edge before and after keeps its frame, so a scroll re-places only the windows
// it brings on, takes off or carries across the display.

#include "engine/layout/geometry.h"
#include "engine/layout/strip_positioning.h"

namespace korvix_engine::arrange {

struct PlacedStrip {
    layout::Point position;  // the strip's offset
    layout::Rect usable;     // its display's usable rectangle
    layout::PositioningOptions options;
    bool scrolling = false;
    bool snapped = false;

    // Everything but the horizontal offset is as it was.
    bool same_but_offset(const PlacedStrip& now) const {
        return position.y == now.position.y && usable == now.usable && options == now.options &&
               scrolling == now.scrolling && snapped == now.snapped;
    }
    friend bool operator==(const PlacedStrip&, const PlacedStrip&) = default;
};

}  // namespace korvix_engine::arrange
