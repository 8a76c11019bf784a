#pragma once
// What the gesture and scroll-physics systems read besides the strip: the
// swipe settings, the active display's usable rectangle and extents, the
// column heads' spans along the scroll axis, and the strip's viewport range.

#include <cstdint>
#include <optional>
#include <vector>

#include "ecs/query.h"
#include "ecs/resource.h"
#include "engine/core/config_enums.h"
#include "engine/core/option_handle.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/model/resources.h"
#include "engine/layout/scroll_physics.h"

namespace korvix_engine::scroll {

struct ScrollSettings {
    double sensitivity = 0.35;   // clamped
    double deceleration = 4.0;   // clamped
    std::optional<std::uint64_t> finger_count;
    bool direction_flag = false;  // the reversed swipe direction
    bool continuous = true;
    bool snap = false;
    core::CenterMode center_mode = core::CenterMode::Never;

    int direction_factor() const { return direction_flag ? 1 : -1; }
};

// The settings of the current snapshot.
ScrollSettings scroll_settings(const config::Config& config);

using ActiveDisplayQuery =
    ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>;

// The active display's geometry.
struct ScrollDisplay {
    layout::Rect usable;            // the usable rectangle
    layout::Rect frame;             // the display's frame
    std::int32_t top_inset = 0;  // the larger of the menu-bar height and the notch

    layout::AxisBounds usable_along(core::LayoutAxis axis) const;
    // The usable width or height.
    double usable_extent(core::LayoutAxis axis) const;
    // The frame width, or for a vertical strip the frame height below the menu bar.
    double display_extent(core::LayoutAxis axis) const;
};

// The first display carrying ActiveDisplayMarker; none without one. The Dock
// is read from the display entity, else from the Dock resource.
std::optional<ScrollDisplay> active_scroll_display(const ActiveDisplayQuery& displays,
                                                   const std::optional<ecs::Res<model::DockPosition>>& dock,
                                                   const config::Config& config);

// A window's frame as the scroll systems read it: framed when it has Position
// and Bounds; its extent is the pending resize when there is one.
using HeadFrameQuery = ecs::Query<model::Bounds, ecs::Maybe<model::LayoutPosition>,
                                  ecs::Maybe<model::ResizeMarker>, ecs::With<model::Position>>;

std::optional<std::int32_t> head_extent(const HeadFrameQuery& frames, layout::Entity window, core::LayoutAxis axis);
// The head's layout position along the axis with its extent; none without both.
std::optional<layout::AxisSpan> head_span(const HeadFrameQuery& frames, layout::Entity window, core::LayoutAxis axis);

// The spans of every column head that has them, in column order.
std::vector<layout::AxisSpan> head_spans(const layout::LayoutStrip& strip, const HeadFrameQuery& frames, core::LayoutAxis axis);

// The offsets the strip may take; none without a framed last column.
std::optional<layout::ViewportRange> strip_viewport_range(const layout::LayoutStrip& strip, const HeadFrameQuery& frames,
                                                  layout::AxisBounds usable, bool continuous);

// Coordinates along the strip's scroll axis.
inline std::int32_t along(core::LayoutAxis axis, std::int32_t x, std::int32_t y) {
    return axis == core::LayoutAxis::Vertical ? y : x;
}

}  // namespace korvix_engine::scroll
