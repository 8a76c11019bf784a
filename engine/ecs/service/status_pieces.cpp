#include "engine/ecs/service/status_pieces.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/config_enums.h"
#include "engine/ecs/model/components.h"

namespace korvix_engine::service {

using ecs::Entity;

namespace {

constexpr std::int32_t kTabStripHeight = 28;

layout::Rect union_of(const layout::Rect& a, const layout::Rect& b) {
    return {{std::min(a.min.x, b.min.x), std::min(a.min.y, b.min.y)},
            {std::max(a.max.x, b.max.x), std::max(a.max.y, b.max.y)}};
}

std::vector<Entity> members_of(ecs::World& world, const layout::StripColumn& column) {
    std::vector<Entity> members;
    column.for_each_window([&](Entity w) {
        if (!world.has<model::FullscreenExclusion>(w)) members.push_back(w);
    });
    return members;
}

const manager::WindowApi* handle(ecs::World& world, Entity e) {
    const model::Window* window = world.get<model::Window>(e);
    return window ? window->window.get() : nullptr;
}

}  // namespace

korvix::json::Value share_of(std::int32_t part, std::int32_t whole) {
    const double value = std::round(double(part) / double(std::max(whole, 1)) * 10000.0) / 10000.0;
    return std::isfinite(value) ? korvix::json::Value(value) : korvix::json::Value(nullptr);
}

korvix::json::Object frame_json(layout::Point min, layout::Point max) {
    korvix::json::Object frame;
    frame.reserve(4);
    frame.set("height", layout::sub_sat(max.y, min.y));
    frame.set("width", layout::sub_sat(max.x, min.x));
    frame.set("x", min.x);
    frame.set("y", min.y);
    return frame;
}

void groups_to_value(ecs::World& world, ecs::Entity strip_entity, const layout::LayoutStrip& strip,
                     const StripPlacement& placement, korvix::json::Array& groups) {
    for (const layout::StripColumn& column : strip.columns()) {
        const std::vector<Entity> members = members_of(world, column);
        if (members.empty()) continue;

        korvix::json::Array window_ids;
        std::optional<std::uint32_t> smallest_id;
        bool focused = false;
        for (Entity member : members) {
            if (const manager::WindowApi* window = handle(world, member)) {
                const std::uint32_t id = window->id();
                window_ids.emplace_back(id);
                smallest_id = std::min(smallest_id.value_or(id), id);
            }
            focused = focused || world.has<model::FocusedMarker>(member);
        }
        const bool tabbed = strip.tabbed_stacks().contains(members.front());

        layout::Rect rect{};
        korvix::json::Value selected_id = nullptr;
        if (tabbed) {
            auto first_with = [&](auto has) -> std::optional<Entity> {
                for (Entity member : members)
                    if (has(member)) return member;
                return std::nullopt;
            };
            const Entity selected =
                first_with([&](Entity e) { return world.has<model::FocusedMarker>(e); })
                    .value_or(first_with([&](Entity e) { return world.has<model::FrontTab>(e); }).value_or(members.front()));
            if (const manager::WindowApi* window = handle(world, selected)) {
                selected_id = window->id();
                rect = window->frame();
            }
        } else {
            bool any = false;
            for (Entity member : members)
                if (const manager::WindowApi* window = handle(world, member)) {
                    rect = any ? union_of(rect, window->frame()) : window->frame();
                    any = true;
                }
        }

        korvix::json::Value width_ratio = 0.0;
        korvix::json::Value height_ratio = 0.0;
        if (placement.display_bounds) {
            width_ratio = share_of(layout::width_of(rect), layout::width_of(*placement.display_bounds));
            height_ratio = share_of(layout::height_of(rect), layout::height_of(*placement.display_bounds));
        }
        if (tabbed) rect.min.y = layout::sub_sat(rect.min.y, kTabStripHeight);

        korvix::json::Object group;
        group.reserve(13);
        group.set("axis", std::string(core::word(strip.axis)));
        group.set("displayId", placement.display_id);
        group.set("focused", focused);
        group.set("frame", frame_json(rect.min, rect.max));
        group.set("heightRatio", std::move(height_ratio));
        group.set("id", std::to_string(strip_entity.to_bits()) + ":" + std::to_string(smallest_id.value_or(0)));
        group.set("selectedWindowId", std::move(selected_id));
        group.set("spaceId", strip.id);
        group.set("tabbed", tabbed);
        group.set("visible", placement.visible);
        group.set("widthRatio", std::move(width_ratio));
        group.set("windowIds", std::move(window_ids));
        group.set("workspace", std::uint64_t(strip.virtual_index) + 1);
        groups.emplace_back(std::move(group));
    }
}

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
            if (auto found = sizes.find(first); found != sizes.end()) {
                own = found->second;
            } else if (const model::Bounds* bounds = world.get<model::Bounds>(first)) {
                own = layout::Size{bounds->width, bounds->height};
            }
            extent.tabbed = strip.tabbed_stacks().contains(first);
        }
        const std::int32_t width = own && horizontal ? own->width : layout::width_of(display_bounds);
        const std::int32_t height = own && !horizontal ? own->height : layout::height_of(display_bounds);
        extent.size = {{std::min(0, width), std::min(0, height)}, {std::max(0, width), std::max(0, height)}};
        extents.push_back(std::move(extent));
    }
}

}  // namespace korvix_engine::service
