#pragma once
// The state of the fixed grid and columns layouts and of the layout focus,
// kept inside a strip once it has been through a fixed-layout pass.

#include <cstddef>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/layout/geometry.h"
#include "engine/layout/strip_column.h"

namespace korvix_engine::layout {

struct FixedState {
    // Windows of each slot, in slot order; after a pass no slot is empty.
    std::vector<std::vector<Entity>> slots;
    // The window whose group is shown, one per slot.
    std::vector<Entity> selected;
    // Slot rectangles relative to the usable area's top-left corner.
    std::vector<Rect> rects;
    // Slots holding windows of two or more groups show a tab strip.
    std::vector<bool> tabbed;
    // The layout focus: this window's group fills the usable area.
    std::optional<Entity> focus;
    std::size_t last_slot = 0;
    std::size_t capacity = 0;
    // Sizes from before the fixed layout first laid a window out.
    std::unordered_map<Entity, Size> saved_bounds;
    bool projected = false;
    // Windows moved out of a slot of their own because their minimum size fits none.
    std::vector<Entity> displaced;

    friend bool operator==(const FixedState&, const FixedState&) = default;
};

}  // namespace korvix_engine::layout
