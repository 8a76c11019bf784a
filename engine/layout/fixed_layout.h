#pragma once
// The fixed grid and columns layouts and the layout focus: one pass turns a
// strip's fixed state, its window groups and the display into the new state
// and the window frames. Grid and columns cut the usable area into at most
// four slots (the configuration's slot rectangles for the mode, the usable
// area and the gap); each slot shows one window group and parks the others.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/config_enums.h"
#include "engine/layout/fixed_state.h"
#include "engine/layout/function_ref.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"
#include "engine/layout/strip_geometry.h"

namespace korvix_engine::layout {

// Least slot size: 240 wide, 200 plus the 28-point tab strip high.
inline constexpr std::int32_t kMinSlotWidth = 240;
inline constexpr std::int32_t kMinSlotHeight = 228;
// Points of a waiting window left at the usable area's lower-right corner.
inline constexpr std::int32_t kHiddenCornerInset = 10;
// The slot rectangles number one to four.
inline constexpr std::size_t kMaxSlots = 4;

// What the pass needs of one window.
struct FixedWindow {
    bool exists = true;
    std::optional<Size> bounds;
    std::optional<Point> position;
    std::optional<Size> minimum;  // the smallest size it was seen to accept
    bool excluded = false;        // unmanaged or held by a full-screen exclusion
};
using FixedWindowLookup = FunctionRef<FixedWindow(Entity)>;

struct FixedPassInput {
    const LayoutStrip* strip = nullptr;
    core::LayoutMode mode = core::LayoutMode::Strip;
    std::size_t slot_count = 1;  // configured, 1 … 4 (0 acts as 1, more than 4 as 4)
    std::int32_t gap = 0;        // configured points between slots
    bool display_enabled = true;
    Rect usable;
    // The display's whole frame and every other display's: a waiting window
    // that would show on another display from the hidden corner waits where
    // it shows on none (parking_place).
    Rect display{};
    std::span<const Rect> other_displays;
    bool parked = false;           // an inactive workspace
    bool has_projection = false;   // the strip is positioned by this pass now
    std::optional<Entity> keyboard_focus;
};

enum class ProjectionChange : std::uint8_t { Keep, Insert, Remove };

struct FixedFrame {
    Entity window;
    Size bounds;
    Point layout_position;  // relative to the usable area
    Point position;         // where the window should be
    friend bool operator==(const FixedFrame&, const FixedFrame&) = default;
};

struct FixedPassResult {
    FixedState state;
    bool fixed_path = false;
    bool write_strip = false;  // store state as the strip's fixed state
    ProjectionChange projection = ProjectionChange::Keep;
    bool remove_scrolling = false;
    std::vector<FixedFrame> frames;
    // Leaving the fixed layout: sizes to put back, and windows parked at the
    // corner that go back to their frames from before management.
    std::vector<std::pair<Entity, Size>> restored_bounds;
    std::vector<Entity> restore_saved_frames;
};

// The window groups: a Single, Fullscren or Tabs column is one group, a Stack
// one group per entry.
std::vector<std::vector<Entity>> fixed_window_groups(const LayoutStrip& strip);

// The largest slot count up to the configured one (at most four) whose slot
// rectangles for the mode, area and gap are all at least 240 × 228 points; 1
// when none of two or more is.
std::size_t effective_capacity(core::LayoutMode mode, std::size_t configured, Size area,
                               std::int32_t gap);

FixedPassResult fixed_layout_pass(const FixedPassInput& in, FixedWindowLookup window);

}  // namespace korvix_engine::layout
