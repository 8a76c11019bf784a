#pragma once
// The pieces of the status document built from the strips: one group record per
// column of a scrolling strip, the frame object, and the per-column extents the
// service turns into capture groups. Objects come out with sorted keys.
//
// A group record, compactly (a tabbed stack of two on a 1600 × 1000 display):
//   {"axis":"horizontal","displayId":1,"focused":true,"frame":{"height":828,"width":800,"x":12,"y":44},
//    "heightRatio":0.8,"id":"3:17","selectedWindowId":41,"spaceId":3,"tabbed":true,
//    "visible":true,"widthRatio":0.5,"windowIds":[41,17],"workspace":1}

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "ecs/entity.h"
#include "ecs/world.h"
#include "base/json/value.h"
#include "engine/core/config_enums.h"
#include "engine/layout/geometry.h"
#include "engine/layout/layout_strip.h"
#include "engine/manager/window_api.h"

namespace korvix_engine::service {

// A window id as the document writes it: the window server's number taken as a
// signed 32-bit value, the range socket requests accept back.
constexpr std::int32_t written_window_id(std::uint32_t id) { return static_cast<std::int32_t>(id); }

// A share of a display extent to four decimals (an extent below 1 counts as
// 1); null when it is not finite.
korvix::json::Value share_of(std::int32_t part, std::int32_t whole);

// {"height","width","x","y"} of the rectangle between two corners.
korvix::json::Object frame_json(layout::Point min, layout::Point max);

// What the caller knows about the strip's place.
struct StripPlacement {
    std::uint32_t display_id = 0;
    std::optional<layout::Rect> display_bounds;  // none: both ratios are 0.0
    bool visible = false;                         // the strip is the one shown on its display
    std::span<const layout::Rect> display_edges;  // every display's bounds, for told_frame
};

// The frame the document tells of a window: its last known frame, with the
// size the model keeps along an axis where a display's edge holds it short (a
// column parked at the edge is as wide as its column, not the sliver the edge
// leaves), so what is captured from the document is the arrangement itself.
layout::Rect told_frame(ecs::World& world, ecs::Entity window, const manager::WindowApi& handle,
                        std::span<const layout::Rect> display_edges);

// What one column's group record shows, read from the model; its record is
// column_group_value of it, so two equal ones give the same text.
struct ColumnGroup {
    core::LayoutAxis axis = core::LayoutAxis::Horizontal;
    std::uint32_t display_id = 0;
    std::optional<layout::Rect> display_bounds;
    bool focused = false;
    layout::Rect rect{};  // the selected tab's frame, or the members' frames together
    std::int32_t smallest_id = 0;  // with the Space id, the group's id
    std::optional<std::int32_t> selected_id;  // tabbed stacks only
    std::uint64_t space_id = 0;
    bool tabbed = false;
    bool visible = false;
    std::vector<std::int32_t> window_ids;  // written ids, in member order
    std::uint64_t workspace = 0;
    friend bool operator==(const ColumnGroup&, const ColumnGroup&) = default;
};

// Appends one group per column of the strip, skipping columns left without
// members (a window in native full screen is no member).
void column_groups(ecs::World& world, const layout::LayoutStrip& strip,
                   const StripPlacement& placement, std::vector<ColumnGroup>& groups);
korvix::json::Object column_group_value(const ColumnGroup& group);

// Appends the record of each of the strip's column groups.
void groups_to_value(ecs::World& world, const layout::LayoutStrip& strip,
                     const StripPlacement& placement, korvix::json::Array& groups);

struct ColumnWindows {
    std::vector<ecs::Entity> windows;  // in member order
    layout::Rect size;                 // anchored at the origin
    bool tabbed = false;               // the column's first window is in a tabbed stack
};

// Appends one record per column: its windows and the column's size from its first window (the
// caller's size table first, else its Bounds) on the strip's own axis, and the
// display's size across it (and on both axes when the window has no size).
void collect_column_windows(ecs::World& world, const layout::LayoutStrip& strip, const layout::Rect& display_bounds,
                            const std::unordered_map<ecs::Entity, layout::Size>& sizes,
                            std::vector<ColumnWindows>& extents);

}  // namespace korvix_engine::service
