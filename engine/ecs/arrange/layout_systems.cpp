/*
 * Turns window size changes and strip scrolling into new window places, passing work from system
 * to system through change marks on components. A resized window marks its strip, the marked strip
 * writes Bounds and strip-relative LayoutPosition, and a marked LayoutPosition leads to a screen
 * Position or a glide. Scrolling joins halfway: it marks LayoutPosition without altering its
 * value, since only the strip's offset differs. PlacedStrip carries the offset and surroundings of
 * one placement over to the next, so a later scroll can tell which windows it may leave unmarked.
 */
#include "engine/ecs/arrange/layout_systems.h"

#include <cstdlib>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/strip_geometry.h"
#include "engine/layout/strip_positioning.h"
#include "engine/manager/display.h"

namespace korvix_engine::arrange {

// Works the rectangle out anew from the display, its dock if it has one, and the config on each
// call; position_layout_windows therefore keeps the result per display while it runs.
std::optional<layout::Rect> strip_usable_rect(const ecs::ChildOf* parent, const DisplayQuery& displays,
                                      const config::Config& config) {
    if (parent == nullptr) return std::nullopt;
    auto display = displays.get(parent->parent);
    if (!display) return std::nullopt;
    auto [info, dock] = *display;
    return manager::display::actual_display_bounds(info, dock ? std::optional(*dock) : std::nullopt, config);
}

void layout_sizes_changed(MovedWindows moved, ResizedWindows resized, SizedStrips strips) {
    layout::WindowSet sized;
    for (layout::Entity e : resized) sized.insert(e);
    layout::WindowSet moved_only;
    // A window that both moved and resized counts as resized only, because a resize already marks
    // a strip of any kind.
    for (layout::Entity e : moved)
        if (!sized.contains(e)) moved_only.insert(e);
    // Without this exit every strip's columns would be fetched on frames where no window moved or
    // resized.
    if (sized.empty() && moved_only.empty()) return;
    spdlog::debug("layout_sizes_changed");
    for (auto [strip, vertical, fixed] : strips) {
        const bool reads_positions = vertical != nullptr || fixed != nullptr;
        const layout::LayoutStrip::ColumnView columns = strip.get().columns();
        // The mark is set without altering the strip, which is enough for the Changed filter of
        // layout_strip_changed. If window 5 only moved, a horizontal strip holding it stays
        // unmarked, while a vertical one holding it is marked.
        if ((!sized.empty() && layout::any_column_in_set(columns, sized)) ||
            (reads_positions && !moved_only.empty() && layout::any_column_in_set(columns, moved_only)))
            strip.set_changed();
    }
}

// Feeds the windows' present Bounds and the usable height to relative_positions, then writes back
// what each placement says. A strip without a usable rectangle is skipped and keeps its old
// places.
void layout_strip_changed(ChangedHorizontalStrips strips, WindowPlaces windows, DisplayQuery displays,
                          ecs::Res<config::Config> config, ecs::Commands commands) {
    if (strips.is_empty()) return;
    spdlog::debug("layout_strip_changed");
    constexpr bool tab_inset = true;  // room for the tab bar the application draws
    // Gives no size for an entity that the window query does not match, so the geometry has to
    // cope with a column member that has none.
    auto size_of = [&](layout::Entity w) -> std::optional<layout::Size> {
        auto found = windows.get(w);
        if (!found) return std::nullopt;
        const model::Bounds& b = std::get<1>(*found).get();
        return layout::Size{b.width, b.height};
    };
    for (auto [strip, parent] : strips) {
        auto usable = strip_usable_rect(parent, displays, *config);
        if (!usable) continue;
        const std::int32_t height = layout::height_of(*usable);
        if (spdlog::should_log(spdlog::level::trace)) {
            spdlog::trace("relative_positions{{layout_strip_height={}}}", height);
        }
        for (const layout::Placement& p : layout::relative_positions(strip, height, tab_inset, size_of)) {
            auto found = windows.get(p.window);
            if (!found) continue;
            auto& [position, bounds, layout_position] = *found;
            (void)position;
            const layout::Point lp = p.layout_position();
            const layout::Size size = p.bounds();
            // A first layout adds the component; later ones write it only on a difference, so a
            // window keeping its place in the strip is not marked for position_layout_windows.
            if (layout_position) {
                layout_position.set_if_neq(model::LayoutPosition{lp.x, lp.y});
            } else {
                commands.entity(p.window).try_insert(model::LayoutPosition{lp.x, lp.y});
            }
            // Changed Bounds are what layout_sizes_changed reacts to, so writing equal ones here
            // would mark the strip again and repeat the layout without end.
            bounds.set_if_neq(model::Bounds{size.width, size.height});
        }
    }
}

namespace layout_systems_detail {

layout::PositioningOptions positioning_options(const config::Config& config);

}  // namespace layout_systems_detail

void position_layout_strips(ScrolledStrips strips, WindowLayoutPositions windows, GlidingWindows gliding,
                            ecs::Query<model::SnapStripMarker> snaps, DisplayQuery displays,
                            ecs::Res<config::Config> config, ecs::Commands commands) {
    if (strips.is_empty()) return;
    spdlog::debug("position_layout_strips");
    for (auto [entity, strip, position, parent, scrolling, vertical, fixed, placed] : strips) {
        // What the windows are placed against now; none for strips placed elsewhere.
        std::optional<PlacedStrip> now;
        // Vertical and fixed strips leave this empty, as do strips without a usable display: all
        // their windows are then marked and no PlacedStrip is recorded.
        if (vertical == nullptr && fixed == nullptr) {
            if (auto usable = strip_usable_rect(parent, displays, *config)) {
                bool snapped = false;
                for (const model::SnapStripMarker& snap : snaps) snapped |= snap.strip == entity;
                now = PlacedStrip{{position.x, position.y}, *usable,
                                  layout_systems_detail::positioning_options(*config), scrolling != nullptr, snapped};
            }
        }
        const layout::LayoutStrip::ColumnView columns = strip.columns();
        const auto mark_all = [&](const layout::StripColumn& column) {
            column.for_each_window([&](layout::Entity w) {
                if (auto found = windows.get(w)) std::get<0>(*found).set_changed();
            });
        };
        // Empty means that the narrowed path does not apply, and every column is marked further
        // down.
        std::optional<layout::ColumnRange> reach;
        if (now && placed && placed.get().same_but_offset(*now)) {
            const std::int32_t old_x = placed.get().position.x;
            // Left edge of a column inside the strip, read from its first window. An empty column,
            // or a first window without a LayoutPosition, has no answer.
            const auto left_of = [&](std::size_t i) -> std::optional<std::int32_t> {
                const std::optional<layout::Entity> head = columns[i].head();
                if (!head) return std::nullopt;
                auto found = windows.get(*head);
                if (!found) return std::nullopt;
                return std::get<0>(*found).get().x;
            };
            // The range is half open: first 2 and last 5 visit columns 2, 3 and 4. Both the old
            // and the new offset are passed, as a window may be leaving the display as well as
            // entering it.
            reach = layout::columns_in_reach(columns.size(), left_of, old_x, now->position.x, now->usable);
            if (reach) {
                // Within reach, a window still parked beyond the same edge keeps its frame.
                for (std::size_t i = reach->first; i < reach->last; ++i) {
                    columns[i].for_each_window([&](layout::Entity w) {
                        auto found = windows.get(w);
                        if (!found) return;
                        auto& [layout_position, bounds, window, moving] = *found;
                        // The frame is kept only when everything needed to judge it is present and
                        // no RepositionMarker is set; a gliding window may not yet stand at its
                        // parked place.
                        if (bounds && window && window->window && moving == nullptr &&
                            layout::keeps_parked_frame({layout_position.get().x, layout_position.get().y},
                                                       {bounds->width, bounds->height}, old_x, now->position.x,
                                                       now->usable, (*window)->horizontal_padding()))
                            return;
                        layout_position.set_changed();
                    });
                }
                // A window still gliding somewhere is placed again wherever it is.
                for (layout::Entity w : gliding) {
                    // The gliding query covers the windows of all strips, so those of other strips
                    // are passed over here.
                    if (!strip.contains(w)) continue;
                    if (auto found = windows.get(w)) std::get<0>(*found).set_changed();
                }
            }
        }
        if (!reach) {
            for (const layout::StripColumn& column : columns) mark_all(column);
        }
        if (!now) continue;
        // The record is replaced only after the marking, which still needs the old offset from it.
        // Replaced earlier, old and new offsets would be equal and the scroll would seem to have
        // moved nothing.
        if (placed) {
            placed.set_if_neq(*now);
        } else {
            commands.entity(entity).try_insert(*now);
        }
    }
}

namespace layout_systems_detail {

// What position_layout_windows needs to know of a window's strip.
struct WindowStrip {
    layout::Point strip_position;
    // Null for a strip without a parent; its windows are then left where they are.
    const ecs::ChildOf* parent = nullptr;
    bool scrolling = false;
    // Set per column, unlike the other fields, which are the same for all windows of a strip.
    bool in_stack = false;
    bool snapped = false;
};

// The same options go into PlacedStrip and into place_window, so the recorded placement and the
// actual one rest on equal settings.
layout::PositioningOptions positioning_options(const config::Config& config) {
    const auto options = config.options();
    const auto padding = config.padding();
    layout::PositioningOptions out;
    out.sliver_width = config.sliver_width();
    out.sliver_height = options.sliver_height;
    out.padding_left = padding.left;
    out.padding_right = padding.right;
    out.virtual_workspace_animations = config.virtual_workspace_animations();
    return out;
}

}  // namespace layout_systems_detail

// Runs in two passes: the first gathers the marked windows and finds the strip of each, the second
// places them one by one. Windows outside the horizontal strips get no lookup entry and are not
// touched.
void position_layout_windows(MarkedWindows windows, PlacedStrips strips, ecs::Query<model::SnapStripMarker> snaps,
                             DisplayQuery displays, ecs::Res<config::Config> config, ecs::Commands commands) {
    using layout_systems_detail::WindowStrip;
    auto it = windows.begin();
    if (it == windows.end()) return;
    spdlog::debug("position_layout_windows");

    std::unordered_set<layout::Entity> snapped;
    for (const model::SnapStripMarker& snap : snaps) snapped.insert(snap.strip);

    // The lookup holds only the marked windows: usually a few among many, so
    // membership is a slot table by entity index rather than a hashed set.
    std::vector<layout::Entity> marked_by_slot;
    for (auto item : windows) {
        const layout::Entity e = std::get<0>(item);
        // An entity with index 7 needs 8 slots. Gaps keep a default Entity.
        if (e.index >= marked_by_slot.size()) marked_by_slot.resize(std::size_t(e.index) + 1);
        marked_by_slot[e.index] = e;
    }
    const auto is_marked = [&](layout::Entity w) {
        // The whole entity is compared, not just its index, so a different entity that shares the
        // index does not pass for a marked one.
        return w.index < marked_by_slot.size() && marked_by_slot[w.index] == w;
    };
    std::unordered_map<layout::Entity, WindowStrip> lookup;
    for (auto [entity, strip, position, parent, scrolling] : strips) {
        WindowStrip base{{position.x, position.y}, parent, scrolling != nullptr, false, snapped.contains(entity)};
        for (const layout::StripColumn& column : strip.columns()) {
            WindowStrip entry = base;
            entry.in_stack = column.is_stack();
            column.for_each_window([&](layout::Entity w) {
                // Should a window be found in more than one strip, the strip visited last decides.
                if (is_marked(w)) lookup.insert_or_assign(w, entry);
            });
        }
    }
    if (lookup.empty()) return;

    const layout::PositioningOptions options = layout_systems_detail::positioning_options(*config);
    // Per display: where its windows go, its whole frame and every other display's.
    struct DisplayRoom {
        std::optional<layout::Rect> usable;
        layout::Rect bounds{};
        std::vector<layout::Rect> others;
    };
    // Filled on first use, so the windows of one display share one usable rectangle and one list
    // of neighbours during a run.
    std::unordered_map<layout::Entity, DisplayRoom> room_by_display;
    for (; it != windows.end(); ++it) {
        auto [entity, layout_position, window, position, bounds, gliding] = *it;
        auto found = lookup.find(entity);
        if (found == lookup.end()) continue;
        const WindowStrip& slot = found->second;
        if (slot.parent == nullptr) continue;
        auto cached = room_by_display.find(slot.parent->parent);
        if (cached == room_by_display.end()) {
            DisplayRoom room{strip_usable_rect(slot.parent, displays, *config), {}, {}};
            if (auto own = displays.get(slot.parent->parent)) {
                const model::Display& display = std::get<0>(*own);
                room.bounds = display.bounds;
                for (auto [other, dock] : displays)
                    if (other.id != display.id) room.others.push_back(other.bounds);
            }
            cached = room_by_display.emplace(slot.parent->parent, std::move(room)).first;
        }
        // The strip's parent is not a display, so there is nothing to place the window against.
        if (!cached->second.usable) continue;

        layout::WindowPlacementInput in;
        in.layout_position = {layout_position.x, layout_position.y};
        in.bounds = {bounds.get().width, bounds.get().height};
        in.strip_position = slot.strip_position;
        in.usable = *cached->second.usable;
        in.display = cached->second.bounds;
        in.other_displays = cached->second.others;
        // A Window component may hold no window behind it; its padding then counts as zero rather
        // than being read through an empty handle.
        in.horizontal_padding = window.window ? window->horizontal_padding() : 0;
        in.strip_scrolling = slot.scrolling;
        in.in_stack = slot.in_stack;
        in.snapped = slot.snapped;
        in.current_position = {position.get().x, position.get().y};
        auto placed = layout::place_window(in, options);
        if (!placed) continue;

        // Sizes are applied whatever the kind of move, even when the window stays in place.
        bounds.set_if_neq(model::Bounds{placed->bounds.width, placed->bounds.height});
        switch (placed->move) {
            case layout::MoveKind::None:
                // With the window at x 400 and a glide toward 600, a placement at 400 drops the
                // marker, or animate_entities would carry the window off again. A marker already
                // aimed at the placed point is left alone.
                if (gliding != nullptr && layout::Point{gliding->x, gliding->y} != placed->position)
                    commands.entity(entity).try_remove<model::RepositionMarker>();
                break;
            case layout::MoveKind::Animate: model::reposition_entity(commands, entity, placed->position); break;
            // The marker must go along with the jump, or the next animation step would pull the
            // window from its new place toward the old target.
            case layout::MoveKind::Instant:
                position.set_if_neq(model::Position{placed->position.x, placed->position.y});
                commands.entity(entity).try_remove<model::RepositionMarker>();
                break;
        }
    }
}

}  // namespace korvix_engine::arrange
