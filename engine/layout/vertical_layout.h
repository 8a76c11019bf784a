#pragma once
// The layout of a vertical strip: each column becomes a row spanning the
// usable width, rows stack downwards, stacked windows sit side by side within
// their row, and the strip scrolls vertically to keep the focused window in view.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/layout/function_ref.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"

namespace korvix_engine::layout {

// What the last layout of a vertical strip saw.
struct VerticalLayoutState {
    std::vector<Entity> windows;
    std::optional<Entity> focused;
    friend bool operator==(const VerticalLayoutState&, const VerticalLayoutState&) = default;
};

// The width and height a window prefers, each where one is known.
struct PreferredExtents {
    std::optional<std::int32_t> width;
    std::optional<std::int32_t> height;
    friend bool operator==(const PreferredExtents&, const PreferredExtents&) = default;
};

// What the layout needs of one window; none when it no longer exists.
struct VerticalWindow {
    std::optional<Size> bounds;
    std::optional<PreferredExtents> preferred;
    std::int32_t height_floor = 0;
};
using VerticalWindowLookup = FunctionRef<std::optional<VerticalWindow>(Entity)>;

struct VerticalLayoutInput {
    const LayoutStrip* strip = nullptr;
    Rect usable;
    // The display's whole frame and every other display's: a parked row that
    // would show on another display waits where it shows on none.
    Rect display{};
    std::span<const Rect> other_displays;
    std::int32_t offset = 0;  // the pending strip move's y, else the strip's Position y
    bool shown = true;        // false for a row that is not on screen
    std::optional<Entity> focused;
    const VerticalLayoutState* previous = nullptr;
};

struct VerticalFrame {
    Entity window;
    Point layout_position;  // strip-relative
    Size bounds;
    Point position;  // screen target, reached by animation
    friend bool operator==(const VerticalFrame&, const VerticalFrame&) = default;
};

struct VerticalLayoutResult {
    std::int32_t offset = 0;  // the strip's new Position y (x is the usable left)
    std::vector<VerticalFrame> frames;
    // Windows that had no preferred dimensions and get these.
    std::vector<std::pair<Entity, PreferredExtents>> added_preferred;
    VerticalLayoutState state;
};

VerticalLayoutResult vertical_strip_layout(const VerticalLayoutInput& in, VerticalWindowLookup window);

}  // namespace korvix_engine::layout
