/*
 * Carries out layout and window requests directly on world components, finding the window, its
 * strip and its display through the small lookups at the top. Layout edits read and check first,
 * then push an undo snapshot, then write. The snapshot has to sit in the middle: it records the
 * state the write replaces, and a refused request must not leave an undo step. Stacking and column
 * moves leave ReshuffleAroundMarker on the window and centring leaves RepositionMarker on the
 * strip, so the windows are not placed here. Focusing, minimising and full screen take no
 * snapshot.
 */
#include "engine/ecs/service/strip_actions.h"

#include <algorithm>
#include <optional>
#include <ranges>
#include <vector>

#include "ecs/hierarchy.h"
#include "ecs/query.h"
#include "engine/ecs/focus/focus_observers.h"
#include "engine/ecs/service/command_target.h"
#include "engine/ecs/model/components.h"
#include "engine/ecs/arrange/display_usable_area.h"
#include "engine/ecs/model/resources.h"
#include "engine/ecs/model/strip_lookups.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/ecs/service/undo_snapshots.h"
#include "engine/core/window_far_edge.h"
#include "engine/layout/window_sizing.h"
#include "engine/ecs/service/service_state.h"

namespace korvix_engine::service {

namespace {

using ecs::Entity;
using layout::Rect;

struct ActiveDisplayEntity {
    Entity entity;
    model::Display display;
};

// Returns from inside the loop, so the first display carrying ActiveDisplayMarker wins and an
// empty query falls through to none. The Display is copied, so it stays valid while the world
// changes.
std::optional<ActiveDisplayEntity> active_display_entity(ecs::World& world) {
    for (auto [entity, display] : ecs::Query<Entity, model::Display, ecs::With<model::ActiveDisplayMarker>>(world))
        return ActiveDisplayEntity{entity, display};
    return std::nullopt;
}

// The height windows may take on a display: below its menu bar or notch.
std::int32_t height_below_menu_bar(const model::Display& display) {
    return layout::height_of(manager::display::frame_below_menu_bar(display));
}

// Goes up one ChildOf link. None covers both a strip without a parent and a parent that has no
// Display component.
std::optional<model::Display> display_holding_strip(ecs::World& world, Entity strip) {
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(strip);
    const model::Display* display = parent ? world.get<model::Display>(parent->parent) : nullptr;
    if (display == nullptr) return std::nullopt;
    return *display;
}

// Starts from the stored preference, so the width and the other fields survive and only the height
// is replaced. A window without one gets the component's defaults beside the new height.
void prefer_height(ecs::World& world, Entity window, std::int32_t height) {
    model::PreferredDimensions preferred;
    if (const auto* existing = world.get<model::PreferredDimensions>(window)) preferred = *existing;
    preferred.height = height;
    world.insert(window, preferred);
}

korvix::Result<Entity> window_acted_on(ecs::World& world) {
    const std::optional<Entity> window = focus::focused_window(world);
    if (!window) return korvix::fail("No focused window");
    return *window;
}

}  // namespace

// The strip's own axis comes first, because it may differ from the configured one; with neither a
// strip nor a ServiceState the answer is horizontal.
bool active_axis_is_vertical(ecs::World& world) {
    if (auto strip = model::active_strip(world)) return world.get<model::LayoutStrip>(*strip)->axis == core::LayoutAxis::Vertical;
    const auto* state = world.resource<ServiceState>();
    return state && state->configuration.axis == core::LayoutAxis::Vertical;
}

std::optional<std::size_t> stack_row_limit(ecs::World& world) {
    const std::optional<ActiveDisplayEntity> active = active_display_entity(world);
    if (!active) return std::nullopt;
    const Rect usable = arrange::display_usable_area(world, active->entity, active->display);
    // A stack runs across the strip, so its rows share the width in a vertical strip and the
    // height in a horizontal one.
    return layout::stack_row_limit(active_axis_is_vertical(world) ? layout::width_of(usable) : layout::height_of(usable));
}

// Works on whole stack entries: the first window of an entry gives its size, and the result is
// written to the windows of that entry that have Bounds. The size is the height in a horizontal
// strip and the width in a vertical one. Nothing is written until both entries are measured, the
// new sizes accepted and the display found.
korvix::Status resize_cross_axis(ecs::World& world, bool grow) {
    auto window = window_acted_on(world);
    if (!window) return korvix::fail(std::move(window).error());
    const std::optional<Entity> strip_entity = model::strip_holding(world, *window);
    if (!strip_entity) return korvix::fail("Focused window is not managed");
    const model::LayoutStrip& strip = *world.get<model::LayoutStrip>(*strip_entity);
    const layout::StripColumn* held = strip.column_of(*window);
    if (held == nullptr) return korvix::fail("Focused window is not managed");
    const layout::StripColumn& column = *held;
    if (!column.is_stack()) return korvix::fail("Focused window is not in a stack");
    const std::optional<std::size_t> row = column.row_of(*window);
    if (!row) return korvix::fail("Missing stack member");
    const std::vector<layout::StackEntry>& entries = column.entries();
    const std::optional<std::size_t> neighbour_row = layout::other_stack_row(*row, entries.size());
    if (!neighbour_row) return korvix::fail("Stack has no neighbor");

    const bool vertical = strip.axis == core::LayoutAxis::Vertical;
    auto cross_extent = [&](const layout::StackEntry& entry) -> std::optional<std::int32_t> {
        const std::optional<Entity> first = entry.first_window();
        const model::Bounds* bounds = first ? world.get<model::Bounds>(*first) : nullptr;
        if (bounds == nullptr) return std::nullopt;
        return vertical ? bounds->width : bounds->height;
    };
    const std::optional<std::int32_t> own = cross_extent(entries[*row]);
    if (!own) return korvix::fail("Missing window bounds");
    const std::optional<std::int32_t> neighbour = cross_extent(entries[*neighbour_row]);
    if (!neighbour) return korvix::fail("Missing neighboring bounds");
    const std::optional<model::Display> display = display_holding_strip(world, *strip_entity);
    // A missing display passes 0 here and is refused only after the sizing, so an error from
    // resize_against_neighbour is the one reported when both apply.
    const std::int32_t extent =
        !display ? 0 : vertical ? layout::width_of(display->bounds) : height_below_menu_bar(*display);
    auto sized = layout::resize_against_neighbour(*own, *neighbour, extent, grow);
    if (!sized) return korvix::fail(std::move(sized).error());
    if (!display) return korvix::fail("Display is disconnected");

    // Copied before the undo snapshot writes to the world.
    const auto own_span = entries[*row].window_span();
    const auto neighbour_span = entries[*neighbour_row].window_span();
    const std::vector<Entity> own_windows(own_span.begin(), own_span.end());
    const std::vector<Entity> neighbour_windows(neighbour_span.begin(), neighbour_span.end());
    push_undo_snapshot(world);
    auto resize_across = [&](const std::vector<Entity>& windows, std::int32_t size) {
        for (Entity w : windows)
            if (auto bounds = world.get_mut<model::Bounds>(w)) (vertical ? bounds->width : bounds->height) = size;
    };
    resize_across(own_windows, sized->own);
    resize_across(neighbour_windows, sized->neighbour);
    return {};
}

// Stacking and unstacking share the argument reading and the commit at the end. Only stacking asks
// can_stack first, where a misfit is a notice and a success rather than an error; unstacking
// relies on the status of the edit itself.
korvix::Status stack_towards(ecs::World& world, const korvix::json::Value& args, bool stack) {
    auto towards_next = read_stack_side(args, active_axis_is_vertical(world));
    if (!towards_next) return korvix::fail(std::move(towards_next).error());
    const layout::Side side = *towards_next ? layout::Side::Next : layout::Side::Previous;
    auto window = window_acted_on(world);
    if (!window) return korvix::fail(std::move(window).error());
    const std::optional<std::size_t> limit = stack_row_limit(world);
    const std::optional<Entity> strip_entity = model::strip_holding(world, *window);
    if (!strip_entity) return korvix::fail("Focused window is not managed");

    layout::LayoutStrip edited = world.get<model::LayoutStrip>(*strip_entity)->clone();
    if (stack) {
        const layout::StackCheck check = edited.can_stack(*window, side, limit);
        if (check != layout::StackCheck::Fits) {
            if (auto notices = world.resource_mut<model::Notices>())
                notices->leave(check == layout::StackCheck::NoNeighbour ? "nothing-to-stack" : "column-full");
            return {};
        }
    }
    // The edit is tried on a copy, so a refused one changes nothing.
    const layout::StripStatus edit = stack ? edited.stack(*window, side) : edited.unstack_to_side(*window, side);
    if (!edit) return korvix::fail(edit.error().display());
    // The snapshot must come before the edited copy replaces the strip, or undo would restore the
    // new arrangement.
    push_undo_snapshot(world);
    *world.get_mut<model::LayoutStrip>(*strip_entity) = std::move(edited);
    world.insert(*window, model::ReshuffleAroundMarker{});
    return {};
}

// A ratio needs no current size, so Bounds are required only for a step from the present height.
// Both cases measure against the height below the menu bar, and the result is stored as a
// preference while Bounds stay untouched here.
korvix::Status resize_in_vertical_strip(ecs::World& world, const ResizeArgs& resize) {
    auto window = window_acted_on(world);
    if (!window) return korvix::fail(std::move(window).error());
    const std::optional<ActiveDisplayEntity> active = active_display_entity(world);
    if (!active) return korvix::fail("No active display");
    const std::int32_t usable = height_below_menu_bar(active->display);
    std::int32_t height = 0;
    if (resize.ratio) {
        height = layout::ratio_extent(*resize.ratio, usable);
    } else {
        const model::Bounds* bounds = world.get<model::Bounds>(*window);
        if (bounds == nullptr) return korvix::fail("No window bounds");
        height = layout::step_height(usable, bounds->height, resize.grow);
    }
    push_undo_snapshot(world);
    prefer_height(world, *window, height);
    return {};
}

korvix::Status focus_window_by_id(ecs::World& world, const korvix::json::Value& args) {
    auto id = read_window_id(args);
    if (!id) return korvix::fail(std::move(id).error());
    const std::optional<Entity> window = window_with_id(world, *id);
    if (!window) return korvix::fail("Window no longer exists");
    // The marker is put on before the request is triggered, so an observer of FocusRequest already
    // finds the window marked as focused.
    world.insert(*window, model::FocusedMarker{});
    world.trigger_targets(model::FocusRequest{*window, true}, *window);
    return {};
}

korvix::Status move_column_to(ecs::World& world, const korvix::json::Value& args) {
    auto window = resolve_command_target(world, args);
    if (!window) return korvix::fail(std::move(window).error());
    auto position = read_column_position(args);
    if (!position) return korvix::fail(std::move(position).error());
    const std::optional<Entity> strip_entity = model::strip_holding(world, *window);
    if (!strip_entity) return korvix::fail("That window is not in the strip");
    const model::LayoutStrip& strip = *world.get<model::LayoutStrip>(*strip_entity);
    auto index = strip.index_of(*window);
    if (!index) return korvix::fail(index.error().display());
    // The last valid index, guarded because size() - 1 on an empty strip would wrap around. With
    // three columns it is 2, so a position of 7 becomes 2, and a column already there returns
    // early without an undo step.
    const std::size_t last = strip.columns().empty() ? 0 : strip.columns().size() - 1;
    const std::size_t target = std::min(*position, last);
    if (target == *index) return {};
    push_undo_snapshot(world);
    world.get_mut<model::LayoutStrip>(*strip_entity)->move_column(*index, target);
    world.insert(*window, model::ReshuffleAroundMarker{});
    return {};
}

// Measures how far the windows reach along the axis, derives an origin from the usable area and
// hands it on as a RepositionMarker together with a ManualStripOffset. All of this is worked out
// before the snapshot and the insert touch the world.
korvix::Status centre_active_strip(ecs::World& world) {
    const std::optional<Entity> strip_entity = model::active_strip(world);
    if (!strip_entity) return korvix::fail("No active strip");
    const ecs::ChildOf* parent = world.get<ecs::ChildOf>(*strip_entity);
    const model::Display* display = parent ? world.get<model::Display>(parent->parent) : nullptr;
    if (display == nullptr) return korvix::fail("No active display");
    const Rect usable = arrange::display_usable_area(world, parent->parent, *display);

    const model::LayoutStrip& strip = *world.get<model::LayoutStrip>(*strip_entity);
    const auto windows = strip.all_windows();
    // The view is lazy: positions and bounds are read while max_window_far_edge walks it, so the
    // world must not change before that call. A window lacking either component yields none. In a
    // horizontal strip, windows at x 0 and 400 that are 400 and 600 wide reach 1000.
    auto geometry = windows | std::views::transform([&](Entity window) -> std::optional<core::WindowGeometry> {
                        const auto* place = world.get<model::LayoutPosition>(window);
                        const auto* bounds = world.get<model::Bounds>(window);
                        if (place == nullptr || bounds == nullptr) return std::nullopt;
                        return core::WindowGeometry{place->x, place->y, bounds->width, bounds->height};
                    });
    // The farthest edge, even one before the strip's origin; 0 only without windows.
    const std::int32_t length = core::max_window_far_edge(strip.axis, geometry).value_or(0);
    const layout::Point origin = layout::centred_strip_origin(usable, length, strip.axis);
    model::ManualStripOffset offset;
    for (Entity head : strip.column_heads())
        if (const auto* bounds = world.get<model::Bounds>(head)) offset.column_extents.push_back({head, bounds->width});

    push_undo_snapshot(world);
    world.insert(*strip_entity, model::RepositionMarker{origin.x, origin.y}, std::move(offset));
    return {};
}

namespace {

// The pointer is borrowed from the window's component, so it is for use at once and not to be kept
// across changes to the world.
korvix::Result<manager::WindowApi*> live_window_acted_on(ecs::World& world) {
    auto window = window_acted_on(world);
    if (!window) return korvix::fail(std::move(window).error());
    auto handle = world.get_mut<model::Window>(*window);
    if (!handle || !handle.get().window) return korvix::fail("Window no longer exists");
    // Bypassing change detection keeps a mere lookup from marking the Window component as changed
    // for systems that filter on changes.
    return handle.bypass_change_detection().window.get();
}

}  // namespace

korvix::Status minimise_target(ecs::World& world) {
    auto window = live_window_acted_on(world);
    if (!window) return korvix::fail(std::move(window).error());
    if (auto minimised = (*window)->set_minimized(true); !minimised) return korvix::fail(minimised.error().display());
    return {};
}

korvix::Status toggle_target_full_screen(ecs::World& world) {
    auto window = live_window_acted_on(world);
    if (!window) return korvix::fail(std::move(window).error());
    // Reads the window's present state and asks for the opposite, so no separate toggle state is
    // kept that could disagree with the window.
    if (auto toggled = (*window)->set_full_screen(!(*window)->is_full_screen()); !toggled)
        return korvix::fail(toggled.error().display());
    return {};
}

}  // namespace korvix_engine::service
