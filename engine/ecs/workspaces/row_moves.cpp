/*
 * Moves marked windows between the rows of the Space in use. For a marked window it finds the
 * source strip, copies the column to move, settles the target row and the place in it, adds the
 * column there and then takes the group out of the other strips. Strips already known are edited
 * in place, while new rows, markers and focus changes go through commands. When the move is
 * followed, show_active_workspace reacts to the active marker added here, and it reads the
 * remembered position and window that are prepared here for a hidden row.
 */
#include "engine/ecs/workspaces/row_moves.h"

#include <algorithm>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/strip_geometry.h"
#include "engine/layout/strip_relocation.h"
#include "engine/layout/virtual_rows.h"
#include "engine/manager/display.h"

namespace korvix_engine::workspaces {

namespace row_moves_detail {

// What a move takes to another row: the window's column as it stands when it
// holds two or more windows (a stack stays a stack there, shown as tabs or
// not), else the window alone.
struct MovedColumn {
    // A copy, so it stays usable after the windows have been removed from the strip they came
    // from.
    layout::StripColumn column;
    bool tabbed = false;
    std::vector<Entity> windows;
};
// The strip passed in is the one in use, but the window may sit on another row of the Space. It
// then has no column here and travels alone, as does a window that has a column to itself.
MovedColumn moved_column(const model::LayoutStrip& strip, Entity window) {
    if (const layout::StripColumn* column = strip.column_of(window)) {
        std::vector<Entity> members = column->windows();
        if (members.size() >= 2) return {*column, strip.is_tabbed_stack(*column), std::move(members)};
    }
    return {layout::StripColumn::single(window), false, {window}};
}

// Column starts and the end of a row, inside the row; none when a head has no place yet.
struct RowBoundaries {
    std::vector<std::int32_t> starts;
    // Right edge of the last column, 0 for a row without columns.
    std::int32_t end = 0;
};
// Walks the column heads in order and overwrites end each time, so the last head decides it. Heads
// at 0 and 800 with widths 800 and 600 give starts 0 and 800 and end 1400. One head without a
// place voids the whole result, and the caller then appends the column at the end.
std::optional<RowBoundaries> row_boundaries(const model::LayoutStrip& strip, const WindowGeometry& geometry) {
    RowBoundaries out;
    for (const Entity head : strip.column_heads()) {
        auto found = geometry.get(head);
        if (!found) return std::nullopt;
        const auto& [position, bounds, place, pending_move, pending_size] = *found;
        if (place == nullptr) return std::nullopt;
        out.starts.push_back(place->x);
        // A pending resize counts with the width it will reach, and the sum saturates so that a
        // column far out cannot overflow.
        out.end = layout::add_sat(place->x, pending_size ? pending_size->width : bounds.width);
    }
    return out;
}

// The moved windows' places in the row they joined, as the layout will give
// them: the layout ran before the move, and the row, shown in this frame,
// brings the window it focuses into view from these places.
void place_in_row(const model::LayoutStrip& row, const std::vector<Entity>& group, const WindowGeometry& geometry,
                  std::int32_t column_height, ecs::Commands& commands) {
    auto size_of = [&](layout::Entity w) -> std::optional<layout::Size> {
        auto found = geometry.get(w);
        if (!found) return std::nullopt;
        const model::Bounds& bounds = std::get<1>(*found);
        return layout::Size{bounds.width, bounds.height};
    };
    // The whole row is laid out, because a window's place depends on the columns before it, but
    // only the moved windows get their places written.
    for (const layout::Placement& place : layout::relative_positions(row, column_height, true, size_of))
        if (std::find(group.begin(), group.end(), place.window) != group.end())
            commands.entity(place.window).try_insert(model::LayoutPosition{place.left, place.top});
}

}  // namespace row_moves_detail

// Position and size are settled separately, as a window may have just one of the two pending. A
// window at 100, 50 with a pending size of 400 by 300 gives a frame from 100, 50 to 500, 350. The
// far corner saturates at the integer limits.
std::optional<layout::Rect> heading_frame(const WindowGeometry& geometry, Entity window) {
    auto found = geometry.get(window);
    if (!found) return std::nullopt;
    const auto& [position, bounds, place, pending_move, pending_size] = *found;
    const layout::Point origin = pending_move ? layout::Point{pending_move->x, pending_move->y}
                                              : layout::Point{position.x, position.y};
    const layout::Size size = pending_size ? layout::Size{pending_size->width, pending_size->height}
                                           : layout::Size{bounds.width, bounds.height};
    return layout::Rect{origin, {layout::add_sat(origin.x, size.width), layout::add_sat(origin.y, size.height)}};
}

// Does nothing without marks or without exactly one active display. In both cases nothing is
// removed, so marks that exist are still there for a later run.
void manage_virtual_rows(ecs::Query<Entity, model::VirtualMoveMarker> marked, MovingRows strips,
                         ecs::Query<Entity, model::Display, ecs::Maybe<model::DockPosition>,
                                    ecs::With<model::ActiveDisplayMarker>>
                             displays,
                         WindowGeometry geometry, HorizontalRows horizontal, ecs::Res<config::Config> config,
                         ecs::Commands commands) {
    using namespace row_moves_detail;
    if (marked.is_empty()) return;
    auto display = displays.single();
    if (!display) return;
    const auto& [display_entity, display_info, dock] = *display;
    const layout::Rect usable = manager::display::actual_display_bounds(
        display_info, dock ? std::optional(*dock) : std::nullopt, *config);
    const bool mid_strip = config->options().insert_windows_mid_strip.value_or(false);

    // The marks are copied out first, so the loop below runs over its own list while it edits
    // strips and queues the removal of those same marks.
    std::vector<std::pair<Entity, model::VirtualMoveMarker>> moves;
    for (auto [window, move] : marked) moves.emplace_back(window, move);
    for (const auto& [window, move] : moves) {
        std::optional<Entity> source;
        for (auto [entity, strip, active, hidden, scrolling, position] : strips)
            if (active != nullptr) source = entity;
        if (!source) return;  // the markers wait for a strip in use
        auto [source_entity, source_strip, source_active, source_hidden, source_scrolling, source_position] =
            *strips.get(*source);
        const std::uint64_t space = source_strip.get().id;
        // Rows are a Space's own: a window the Space in use does not hold (the
        // focused window of another Space, with an empty one shown) stays on
        // its Space, where no row of this one could show it.
        bool on_space = false;
        for (auto [entity, strip, active, hidden, scrolling, position] : strips)
            on_space = on_space || (strip.get().id == space && strip.get().contains(window));
        if (!on_space) {
            spdlog::debug("Window {} is on no row of workspace {}: not moved", window.to_string(), space);
            // The mark is dropped along with the move, otherwise the same window would be tried
            // and refused again in each later run.
            commands.entity(window).try_remove<model::VirtualMoveMarker>();
            continue;
        }
        const MovedColumn moved = moved_column(source_strip.get(), window);
        const std::vector<Entity>& group = moved.windows;
        // The group moves as one, so a mark on any of its other windows is cleared as well.
        for (const Entity member : group) commands.entity(member).try_remove<model::VirtualMoveMarker>();

        std::optional<Entity> target;
        for (auto [entity, strip, active, hidden, scrolling, position] : strips)
            if (!target && strip.get().id == space && strip.get().virtual_index == move.row) target = entity;
        // The neighbour has to be read now, while the window is still in the source strip. The
        // left one is preferred, then the right.
        std::optional<Entity> neighbour = source_strip.get().left_neighbour(window);
        if (!neighbour) neighbour = source_strip.get().right_neighbour(window);
        // With no neighbour there would be nothing to focus on the row left behind, so the move is
        // followed whatever mode was asked for. The dereference of neighbour in the staying branch
        // below relies on this.
        const bool follow = move.mode == types::FollowMode::Follow || !neighbour;

        // Where the column goes across the row.
        const auto frame = heading_frame(geometry, window);
        // Stays empty unless mid-strip insertion is on and both the window's frame and the
        // target's boundaries are known. Empty means the column is appended at the row's end.
        std::optional<layout::RowInsertion> insertion;
        std::int32_t new_row_x = usable.min.x;
        if (mid_strip && frame) {
            if (target) {
                auto [entity, strip, active, hidden, scrolling, position] = *strips.get(*target);
                // A hidden row is measured from the position it will return to, since its present
                // position is only the parking place. Otherwise its own position counts, and
                // failing that the usable area's left edge.
                const std::int32_t origin_x =
                    hidden ? hidden.get().position.x : position ? position->x : usable.min.x;
                if (const auto bounds = row_boundaries(strip.get(), geometry))
                    insertion = layout::nearest_row_boundary(origin_x, bounds->starts, bounds->end, frame->min.x);
            } else {
                // A new row begins at the window's left edge, so the window keeps its horizontal
                // place.
                new_row_x = frame->min.x;
            }
        }

        if (!target) {
            spdlog::debug("Creating new virtual row {} on workspace {}", move.row, space);
            model::LayoutStrip row = model::LayoutStrip::for_space(space, move.row);
            row.insert_column_as_is(row.column_count(), moved.column, moved.tabbed);
            if (follow) {
                target = model::spawn_layout_strip(commands, std::move(row), {new_row_x, usable.min.y},
                                                   display_entity, false)
                             .id();
            } else {
                const layout::Point parked = layout::parked_row_origin(usable.max);
                // The row is born hidden: it sits at the parking place and already carries the
                // position and window that show_active_workspace will restore when the row is
                // first shown.
                target = commands
                             .spawn(std::move(row), model::Position{parked.x, parked.y}, ecs::ChildOf{display_entity},
                                    model::PreviousStripPosition{{new_row_x, usable.min.y}, window})
                             .id();
            }
        } else {
            auto [entity, strip, active, hidden, scrolling, position] = *strips.get(*target);
            if (insertion) {
                strip->insert_column_as_is(insertion->index, moved.column, moved.tabbed);
                // Chosen so that origin plus the insertion offset gives the window's left edge
                // again. With the window at 300 and an offset of 800 the row's origin becomes
                // -500.
                const std::int32_t origin = layout::sub_sat(frame->min.x, insertion->offset);
                if (scrolling) {
                    scrolling->offset = origin;
                    // Left-over speed would carry the row away from the origin just set.
                    scrolling->velocity = 0;
                }
                // For a hidden row the remembered position is changed instead, because
                // show_active_workspace starts from it.
                if (hidden) hidden->position.x = origin;
            } else {
                strip->insert_column_as_is(strip.get().column_count(), moved.column, moved.tabbed);
            }
        }

        for (auto [entity, strip, active, hidden, scrolling, position] : strips) {
            if (entity == *target) continue;
            // The test reads through get(), so strips that hold none of the group are not opened
            // for writing. The target is skipped above, as it has just received these windows.
            if (std::none_of(group.begin(), group.end(), [&](Entity w) { return strip.get().contains(w); })) continue;
            for (const Entity member : group) strip->remove_window(member);
        }

        if (!follow) {
            model::focus_entity(commands, *neighbour, false);
        } else {
            commands.entity(*target).try_insert(model::ActiveWorkspaceMarker{});
            // A row spawned a moment ago may not be in the query yet, so finding nothing is
            // accepted here. An existing hidden row is told to remember the moved window, which
            // makes that window the one brought into view and focused.
            if (auto existing = strips.get(*target)) {
                if (ecs::Mut<model::PreviousStripPosition> hidden = std::get<3>(*existing)) {
                    model::PreviousStripPosition remembered = hidden.get();
                    remembered.window = window;
                    hidden.set_if_neq(std::move(remembered));
                }
            }
            if (auto existing = strips.get(*target); existing && horizontal.contains(*target))
                place_in_row(std::get<1>(*existing).get(), group, geometry, layout::height_of(usable), commands);
            model::reshuffle_around(commands, window);
            // After a mid-strip insertion the focus is left as it is. Otherwise the focus marker
            // is taken off before focus is requested, and the two commands must stay in this
            // order.
            if (!insertion) {
                commands.entity(window).try_remove<model::FocusedMarker>();
                model::focus_entity(commands, window, false);
            }
        }
        spdlog::debug("Moved window {} to virtual workspace {}", window.to_string(), move.row);
    }
}

}  // namespace korvix_engine::workspaces
