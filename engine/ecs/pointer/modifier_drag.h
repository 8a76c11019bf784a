#pragma once
// Moving and resizing windows with the drag modifier held. The input layer
// reports such drags as WindowDrag events (Begin, Move, End); a grab near an
// edge of a tiled or floating window resizes it along its strip's axis, a grab
// in its middle moves it. The drag lives in ModifierDrag on the window; there is
// at most one at a time. modifier_drag_system is exclusive (update phase).

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "ecs/messages.h"
#include "ecs/world.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/drag_geometry.h"
#include "engine/platform/event.h"

namespace korvix_engine::pointer {

using model::Entity;
using layout::DragMode;

inline constexpr std::chrono::seconds kDragHold{60};

using model::ModifierDrag;


// Reads the frame's WindowDrag events; a run of moves in one frame is applied
// once, at its last position.
struct ModifierDragSystem {
    ecs::MessageId cursor = 0;
    void operator()(ecs::World& world);
};

void begin_window_drag(ecs::World& world, platform::DragButton button, layout::Point point);
void drag_window_to(ecs::World& world, layout::Point point);
void end_window_drag(ecs::World& world);

// The window being dragged with the modifier, if any.
std::optional<Entity> dragged_window(ecs::World& world);
// The window's column in the strip; none when the entity is no strip or the window is not in it.
std::optional<std::size_t> strip_column_index(ecs::World& world, std::optional<Entity> strip, Entity window);

}  // namespace korvix_engine::pointer
