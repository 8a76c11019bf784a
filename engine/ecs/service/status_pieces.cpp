/*
 * Turns layout strips into the column records of the status document. column_groups reads the
 * model into plain ColumnGroup values and column_group_value writes one as JSON without touching
 * the world, so a caller can compare groups and skip writing equal ones; groups_to_value does both
 * steps in a row. collect_column_windows is a separate path that gives each column's windows and
 * extent, taken from kept sizes and not from window frames.
 */
#include "engine/ecs/service/status_pieces.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/core/config_enums.h"
#include "engine/ecs/model/components.h"
#include "engine/layout/frame_motion.h"

namespace korvix_engine::service {

using ecs::Entity;

namespace {

// Added above a tabbed group's frame only when the record is written; the group's rect and its
// ratios leave it out.
constexpr std::int32_t kTabStripHeight = 28;

layout::Rect union_of(const layout::Rect& a, const layout::Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

// Null when the entity has no Window component or its window handle is empty; callers skip such a
// member's id and frame.
const manager::WindowApi* handle(ecs::World& world, Entity e) {
    const model::Window* window = world.get<model::Window>(e);
    return window ? window->window.get() : nullptr;
}

}  // namespace

// Without Bounds the handle's frame is told as it is. Negative kept sizes count by their
// magnitude.
layout::Rect told_frame(ecs::World& world, Entity window, const manager::WindowApi& handle,
                        std::span<const layout::Rect> display_edges) {
    const model::Bounds* bounds = world.get<model::Bounds>(window);
    if (bounds == nullptr) return handle.frame();
    return layout::frame_kept_from_readback(handle.frame(), {std::abs(bounds->width), std::abs(bounds->height)},
                                            display_edges);
}

// Scaling by 10000 before rounding keeps four decimals: 1 of 3 gives 3333.33, then 3333, then
// 0.3333. A whole of 0 is raised to 1, so the division never meets zero.
korvix::json::Value share_of(std::int32_t part, std::int32_t whole) {
    const double value = std::round(double(part) / double(std::max(whole, 1)) * 10000.0) / 10000.0;
    return std::isfinite(value) ? korvix::json::Value(value) : korvix::json::Value(nullptr);
}

// The subtraction saturates, so corners far apart give the largest size and not a wrapped one.
korvix::json::Object frame_json(layout::Point min, layout::Point max) {
    korvix::json::Object frame;
    frame.reserve(4);
    frame.set("height", layout::sub_sat(max.y, min.y));
    frame.set("width", layout::sub_sat(max.x, min.x));
    frame.set("x", min.x);
    frame.set("y", min.y);
    return frame;
}

// Groups are appended behind those already in the vector, in column order. One members vector
// serves all columns, so it is cleared at the start of each.
void column_groups(ecs::World& world, const layout::LayoutStrip& strip,
                   const StripPlacement& placement, std::vector<ColumnGroup>& groups) {
    std::vector<Entity> members;
    for (const layout::StripColumn& column : strip.columns()) {
        members.clear();
        column.for_each_window([&](Entity w) {
            if (!world.has<model::FullscreenExclusion>(w)) members.push_back(w);
        });
        // Skipping here also makes the members.front() calls below valid.
        if (members.empty()) continue;

        ColumnGroup& group = groups.emplace_back();
        group.axis = strip.axis;
        group.display_id = placement.display_id;
        group.display_bounds = placement.display_bounds;
        group.space_id = strip.id;
        group.visible = placement.visible;
        // Workspaces are written from 1, so virtual index 0 becomes 1; the cast comes first so
        // that the sum is made in 64 bits.
        group.workspace = std::uint64_t(strip.virtual_index) + 1;
        std::optional<std::int32_t> smallest_id;
        for (Entity member : members) {
            // A member without a handle adds no id but can still make the group focused.
            if (const manager::WindowApi* window = handle(world, member)) {
                const std::int32_t id = written_window_id(window->id());
                group.window_ids.push_back(id);
                // The comparison is on signed, written ids: 4294967295 is written as -1 and so
                // comes before 17.
                smallest_id = std::min(smallest_id.value_or(id), id);
            }
            group.focused = group.focused || world.has<model::FocusedMarker>(member);
        }
        // 0 stands in when no member has a handle; the group is still listed, with no window ids.
        group.smallest_id = smallest_id.value_or(0);
        group.tabbed = strip.tabbed_stacks().contains(members.front());

        if (group.tabbed) {
            auto first_with = [&](auto has) -> std::optional<Entity> {
                for (Entity member : members)
                    if (has(member)) return member;
                return std::nullopt;
            };
            // The focused tab wins, then the one marked FrontTab, then the first member, so a
            // tabbed group has a selected entity even when nothing is marked.
            const Entity selected =
                first_with([&](Entity e) { return world.has<model::FocusedMarker>(e); })
                    .value_or(first_with([&](Entity e) { return world.has<model::FrontTab>(e); }).value_or(members.front()));
            if (const manager::WindowApi* window = handle(world, selected)) {
                group.selected_id = written_window_id(window->id());
                group.rect = told_frame(world, selected, *window, placement.display_edges);
            }
        } else {
            bool any = false;
            for (Entity member : members)
                if (const manager::WindowApi* window = handle(world, member)) {
                    const layout::Rect frame = told_frame(world, member, *window, placement.display_edges);
                    // The first frame replaces the default rectangle. Joining with that one
                    // instead would stretch the group towards it.
                    group.rect = any ? union_of(group.rect, frame) : frame;
                    any = true;
                }
        }
    }
}

korvix::json::Object column_group_value(const ColumnGroup& group) {
    // Ratios come from the rect before the tab strip is added. A tabbed rect from y 72 to 872 on a
    // display 1000 high gives 0.8, while the frame written below starts at 44 and is 828 high.
    korvix::json::Value width_ratio = 0.0;
    korvix::json::Value height_ratio = 0.0;
    if (group.display_bounds) {
        width_ratio = share_of(layout::width_of(group.rect), layout::width_of(*group.display_bounds));
        height_ratio = share_of(layout::height_of(group.rect), layout::height_of(*group.display_bounds));
    }
    layout::Rect frame = group.rect;
    if (group.tabbed) frame.min.y = layout::sub_sat(frame.min.y, kTabStripHeight);

    korvix::json::Array window_ids;
    window_ids.reserve(group.window_ids.size());
    for (std::int32_t id : group.window_ids) window_ids.emplace_back(id);

    korvix::json::Object value;
    value.reserve(13);
    value.set("axis", std::string(core::word(group.axis)));
    value.set("displayId", group.display_id);
    value.set("focused", group.focused);
    value.set("frame", frame_json(frame.min, frame.max));
    value.set("heightRatio", std::move(height_ratio));
    // Built from the smallest id, so reordering the members keeps the group's id; it changes when
    // the smallest one leaves or a smaller one joins.
    value.set("id", std::to_string(group.space_id) + ":" + std::to_string(group.smallest_id));
    value.set("selectedWindowId", group.selected_id ? korvix::json::Value(*group.selected_id) : korvix::json::Value(nullptr));
    value.set("spaceId", group.space_id);
    value.set("tabbed", group.tabbed);
    value.set("visible", group.visible);
    value.set("widthRatio", std::move(width_ratio));
    value.set("windowIds", std::move(window_ids));
    value.set("workspace", group.workspace);
    return value;
}

void groups_to_value(ecs::World& world, const layout::LayoutStrip& strip,
                     const StripPlacement& placement, korvix::json::Array& groups) {
    std::vector<ColumnGroup> columns;
    column_groups(world, strip, placement, columns);
    for (const ColumnGroup& group : columns) groups.emplace_back(column_group_value(group));
}

// Unlike column_groups, this keeps windows in full screen and columns without windows, so the
// records appended match strip.columns() one for one.
void collect_column_windows(ecs::World& world, const layout::LayoutStrip& strip, const layout::Rect& display_bounds,
                            const std::unordered_map<ecs::Entity, layout::Size>& sizes,
                            std::vector<ColumnWindows>& extents) {
    const bool horizontal = strip.axis == core::LayoutAxis::Horizontal;
    for (const layout::StripColumn& column : strip.columns()) {
        ColumnWindows extent;
        extent.windows = column.windows();
        std::optional<layout::Size> own;
        if (!extent.windows.empty()) {
            const Entity first = extent.windows.front();
            // The caller's table wins over Bounds, so sizes not yet in the model can be passed in.
            if (auto found = sizes.find(first); found != sizes.end()) {
                own = found->second;
            } else if (const model::Bounds* bounds = world.get<model::Bounds>(first)) {
                own = layout::Size{bounds->width, bounds->height};
            }
            extent.tabbed = strip.tabbed_stacks().contains(first);
        }
        // Only the strip's own axis uses the window's size: on a horizontal strip, an 800 × 600
        // first window on a 1600 × 1000 display gives 800 × 1000.
        const std::int32_t width = own && horizontal ? own->width : layout::width_of(display_bounds);
        const std::int32_t height = own && !horizontal ? own->height : layout::height_of(display_bounds);
        // The corners stay in order even for a negative size: a width of -50 spans -50 to 0.
        extent.size = {{std::min(0, width), std::min(0, height)}, {std::max(0, width), std::max(0, height)}};
        extents.push_back(std::move(extent));
    }
}

}  // namespace korvix_engine::service
