/*
 * Answers questions about strips and windows from the world, and keeps tabbed stacks in step with
 * the focus. The width and edge lookups feed frames from the queries into the layout functions of
 * the same names. The directional search narrows the floating windows to those on a space and
 * inside a rectangle, then compares centres. The tab refresh is reached from two observers, one
 * for focus requests and one for the focus marker, and queues its work through commands.
 */
#include "engine/ecs/model/strip_lookups.h"

#include <unordered_set>

#include "ecs/hierarchy.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/neighbours.h"
#include "engine/manager/window_manager_api.h"

namespace korvix_engine::model {

namespace strip_lookups_detail {

// A resize under way wins over the present bounds: with bounds 800 wide and a resize to 600 the
// extent is 600, so the layout already reckons with the coming width.
std::optional<std::int32_t> extent_of(const ColumnFrames& frames, layout::Entity head) {
    auto found = frames.get(head);
    if (!found) return std::nullopt;
    auto [position, bounds, layout_position, resizing] = *found;
    return resizing ? resizing->width : bounds.width;
}

struct Framed {
    layout::Point position;
    layout::Size size;
};

// Gives none when the query does not match the window or when its position or bounds are missing,
// so callers never see half a frame.
std::optional<Framed> frame_of(const CandidateWindows& windows, layout::Entity window) {
    auto found = windows.get(window);
    if (!found) return std::nullopt;
    auto [entity, handle, unmanaged, position, bounds] = *found;
    if (position == nullptr || bounds == nullptr) return std::nullopt;
    return Framed{{position->x, position->y}, {bounds->width, bounds->height}};
}

}  // namespace strip_lookups_detail

std::optional<layout::Entity> strip_holding(ecs::World& world, layout::Entity window) {
    for (auto [entity, strip] : ecs::Query<layout::Entity, layout::LayoutStrip>(world))
        if (strip.contains(window)) return entity;
    return std::nullopt;
}

std::optional<layout::Entity> active_strip(ecs::World& world) {
    return ecs::Query<layout::Entity, ecs::With<layout::LayoutStrip>, ecs::With<ActiveWorkspaceMarker>>(world).first();
}

// False when either strip is gone or has no parent display, and also for a strip compared with
// itself, since the Space ids must differ.
bool on_other_spaces_of_one_display(const ecs::World& world, layout::Entity strip, layout::Entity other) {
    const auto* a = world.get<layout::LayoutStrip>(strip);
    const auto* b = world.get<layout::LayoutStrip>(other);
    const auto* a_display = world.get<ecs::ChildOf>(strip);
    const auto* b_display = world.get<ecs::ChildOf>(other);
    return a && b && a_display && b_display && a->id != b->id && a_display->parent == b_display->parent;
}

std::vector<layout::ColumnExtent> column_widths(const layout::LayoutStrip& strip, const ColumnFrames& frames) {
    return column_widths(strip, [&](layout::Entity head) { return strip_lookups_detail::extent_of(frames, head); });
}

void queue_strip_widths(layout::Entity strip_entity, const layout::LayoutStrip& strip, const ColumnFrames& frames,
                        ecs::Commands& commands) {
    // The widths are measured now, not when the command is applied, so a size that changes in
    // between is not in them.
    commands.entity(strip_entity).try_insert(model::ManualStripOffset{column_widths(strip, frames), false});
}

std::optional<std::int32_t> strip_far_edge(const layout::LayoutStrip& strip, const ColumnFrames& frames) {
    return strip_far_edge(strip, [&](layout::Entity head) -> std::optional<layout::AxisSpan> {
        auto found = frames.get(head);
        // The span starts at the layout position, not at the on-screen one, and a head without a
        // layout position gives none. Reading extent_of without a check holds because the same
        // lookup has just succeeded.
        if (!found || std::get<2>(*found) == nullptr) return std::nullopt;
        return layout::AxisSpan{std::get<2>(*found)->x, *strip_lookups_detail::extent_of(frames, head)};
    });
}

std::vector<layout::Entity> onscreen_window_candidates(const CandidateWindows& windows, manager::WindowManagerApi& window_manager,
                                               std::uint64_t space, const layout::Rect& rect) {
    auto listed = window_manager.windows_in_space(space);
    // A failed query and an empty space end alike, with no candidates.
    if (!listed || listed->empty()) return {};
    const std::unordered_set<platform::macos::WindowId> in_space(listed->begin(), listed->end());
    std::vector<layout::Entity> out;
    for (auto [entity, window, unmanaged, position, bounds] : windows) {
        if (unmanaged == nullptr || unmanaged->reason != model::Unmanaged::Floating) continue;
        // The handle may hold no window, so that is tested before its id is read.
        if (!window.window || !in_space.contains(window->id())) continue;
        if (position == nullptr || bounds == nullptr) continue;
        // The far corner saturates instead of overflowing. A window at (100, 50) of 800 by 600
        // spans to (900, 650); a rect that begins at x 900 only touches it and does not count as
        // overlap.
        const layout::Rect frame{{position->x, position->y},
                         {layout::add_sat(position->x, bounds->width), layout::add_sat(position->y, bounds->height)}};
        if (layout::overlaps_with_positive_area(frame, rect)) out.push_back(entity);
    }
    return out;
}

std::optional<layout::Entity> nearest_window_in_direction(types::Direction direction, layout::Entity window,
                                                  const CandidateWindows& windows,
                                                  manager::WindowManagerApi& window_manager, std::uint64_t space,
                                                  const layout::Rect& rect) {
    namespace d = strip_lookups_detail;
    // The starting window needs only a frame: it may be tiled or outside the rect, as the
    // candidate filter is not applied to it.
    auto from = d::frame_of(windows, window);
    if (!from) return std::nullopt;
    std::vector<layout::CentredWindow> centred;
    for (layout::Entity candidate : onscreen_window_candidates(windows, window_manager, space, rect)) {
        if (candidate == window) continue;
        if (auto frame = d::frame_of(windows, candidate)) {
            centred.push_back(layout::CentredWindow{candidate, layout::window_centre(frame->position, frame->size)});
        }
    }
    return layout::nearest_in_direction(direction, layout::window_centre(from->position, from->size), centred);
}

void focus_with_timeout(layout::Entity window, std::optional<layout::Entity> excluded, ecs::Commands& commands) {
    // An empty `excluded` differs from any window, so the check is then set up. For the excluded
    // window itself only the focus request is queued.
    if (excluded != window) {
        commands.entity(window).try_insert(
            model::VerifyFocus{}, model::Timeout::from_seconds(kVerifyFocusSeconds, [](ecs::Commands& later, layout::Entity e) {
                // When the time is up the callback removes the check together with its timeout,
                // and the window entity itself stays.
                later.entity(e).try_remove<model::VerifyFocus, model::Timeout>();
            }));
    }
    // Queued after the markers, so observers of the request already find VerifyFocus on the
    // window.
    model::focus_entity(commands, window, true);
}

// Brings `window` to the front of its tabbed stack. The search ends at the first strip that has it
// in such a stack; a window in none is left alone.
void refresh_tabbed_stack(layout::Entity window, const ecs::Query<model::LayoutStrip>& strips, TabWindowPositions& windows,
                          ecs::Commands& commands) {
    for (const model::LayoutStrip& strip : strips) {
        if (!strip.tabbed_stacks().contains(window)) continue;
        auto index = strip.index_of(window);
        if (!index) return;
        auto column = strip.get(*index);
        if (!column) return;
        column->for_each_window([&](layout::Entity member) {
            // Marks the position as changed without altering its value, so that systems watching
            // for changes take it up again.
            if (auto position = windows.get(member)) position->set_changed();
            commands.entity(member).try_insert(model::VerifyWindowPosition{kVerifyAttempts});
            // The other members lose FrontTab and the window gains it below, which leaves one
            // front tab in the column.
            if (member != window) commands.entity(member).try_remove<model::FrontTab>();
        });
        commands.entity(window).try_insert(model::FrontTab{});
        model::reshuffle_around(commands, window);
        return;
    }
}

// Covers a request for a window that already has FocusedMarker, where no marker is newly added.
void refresh_tabs_on_focus_request(ecs::Trigger<model::FocusRequest> request, ecs::Query<model::LayoutStrip> strips,
                                   TabWindowPositions windows, ecs::Commands commands) {
    refresh_tabbed_stack(request.event().window, strips, windows, commands);
}

// focus_entity queues both the marker and the request, so one call can refresh a stack twice; the
// second pass puts the same markers on again.
void refresh_tabs_on_focus_gained(ecs::OnAdd<model::FocusedMarker> gained, ecs::Query<model::LayoutStrip> strips,
                                  TabWindowPositions windows, ecs::Commands commands) {
    refresh_tabbed_stack(gained.entity(), strips, windows, commands);
}

}  // namespace korvix_engine::model
