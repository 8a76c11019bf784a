/*
 * Swaps the visible row of a Space when a strip has just received the active marker. It first
 * parks the sibling rows, storing on those not yet hidden the position and window to come back to,
 * and then undoes the same for the strip in use from what was stored on it earlier.
 * PreviousStripPosition is the shared state: its presence means a row is hidden, and it is removed
 * when the row is shown. manage_virtual_rows may have adjusted it shortly before.
 */
#include "engine/ecs/workspaces/row_visibility.h"

#include <utility>
#include <vector>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/layout/strip_relocation.h"
#include "engine/layout/virtual_rows.h"
#include "engine/manager/display.h"

namespace korvix_engine::workspaces {

namespace row_visibility_detail {

// The window a row hidden without focus remembers: its column head nearest the display's centre.
std::optional<Entity> centred_head(const model::LayoutStrip& strip, const WindowGeometry& geometry,
                                   const layout::Rect& bounds) {
    // Heads and spans stay index for index alike: a head without a frame adds an empty span and is
    // not left out, so the index returned still points at the right head.
    const std::vector<Entity> heads = strip.column_heads();
    std::vector<std::optional<std::pair<std::int32_t, std::int32_t>>> spans;
    for (const Entity head : heads) {
        const auto frame = heading_frame(geometry, head);
        spans.push_back(frame ? std::optional(std::pair{frame->min.x, frame->max.x}) : std::nullopt);
    }
    // The sum is taken in 64 bits because two large coordinates could overflow 32. Edges at 1920
    // and 4480 give a centre of 3200.
    const std::int32_t centre = std::int32_t((std::int64_t(bounds.min.x) + bounds.max.x) / 2);
    const auto nearest = layout::head_nearest_centre(spans, centre);
    if (!nearest) return std::nullopt;
    return heads[*nearest];
}

}  // namespace row_visibility_detail

// Acts only when exactly one strip has gained the marker and exactly one display is active. In
// other cases the rows stay as they are.
void show_active_workspace(ecs::Query<Entity, ecs::Added<model::ActiveWorkspaceMarker>, ecs::With<model::LayoutStrip>> shown,
                           ShownRows strips,
                           ecs::Query<model::Display, ecs::Maybe<model::DockPosition>, ecs::With<model::ActiveDisplayMarker>>
                               displays,
                           ecs::Query<Entity, ecs::With<model::FocusedMarker>> focused, WindowGeometry geometry,
                           ecs::Res<config::Config> config, ecs::Commands commands) {
    using namespace row_visibility_detail;
    auto single = shown.single();
    if (!single) return;
    const Entity in_use = *single;
    auto display = displays.single();
    if (!display) return;
    const auto& [display_info, dock] = *display;
    const bool animate = config->virtual_workspace_animations();
    std::optional<Entity> focused_window;
    for (Entity window : focused) focused_window = window;
    const layout::Point parked = layout::parked_row_origin(display_info.bounds.max);

    auto found = strips.get(in_use);
    if (!found) return;
    const std::uint64_t space = std::get<1>(*found).id;
    for (auto [row, strip, position, hidden, pending] : strips) {
        if (row == in_use || strip.id != space) continue;
        // A row that is already hidden keeps its stored position. Storing it again would replace
        // the place to return to with the parking place.
        if (hidden == nullptr) {
            std::optional<Entity> remembered;
            if (focused_window && strip.contains(*focused_window)) {
                remembered = focused_window;
            } else if ((remembered = centred_head(strip, geometry, display_info.bounds))) {
                spdlog::debug("No previous focus, taking centered one {}.", remembered->to_string());
            }
            // A row still on its way counts as standing where it was heading, so it does not come
            // back to some point halfway.
            const model::Position stood = pending ? model::Position{pending->x, pending->y} : position.get();
            commands.entity(row).try_insert(model::PreviousStripPosition{stood, remembered});
        }
        // Old scrolling, movement and manual offset are dropped before the row is sent to the
        // parking place. Queued after the new reposition, the removal could take that one away
        // too.
        commands.entity(row).try_remove<model::Scrolling, model::RepositionMarker, model::ManualStripOffset>();
        if (animate) {
            model::reposition_entity(commands, row, parked);
        } else {
            position.set_if_neq(model::Position{parked.x, parked.y});
        }
    }

    auto [entity, strip, position, hidden, pending] = *strips.get(in_use);
    spdlog::debug("showing virtual workspace {} ({})", strip.id, in_use.to_string());
    // A strip without a stored position was not parked, so it keeps its place and its focus is
    // left alone.
    if (hidden == nullptr) return;
    // Copied, as the component is removed by the next command while its values are needed to the
    // end.
    const model::PreviousStripPosition saved = *hidden;
    commands.entity(in_use).try_remove<model::PreviousStripPosition>();

    const bool focus_inside = focused_window && strip.contains(*focused_window);
    // The remembered window counts only while it is still in this strip and the focus is not
    // already inside it. It may have been closed or moved while the row was hidden.
    const bool restores_focus = !focus_inside && saved.window && strip.contains(*saved.window);
    // The window focused once the row shows, kept in view: the one focused
    // now, else the one the row remembers (which a move may just have put
    // past the display's edge).
    const std::optional<Entity> in_view = focus_inside ? focused_window : restores_focus ? saved.window : std::nullopt;
    layout::Point origin{saved.position.x, saved.position.y};
    if (in_view) {
        auto frame = geometry.get(*in_view);
        const auto heading = heading_frame(geometry, *in_view);
        // Without a layout place the window's position inside the row is unknown, and the stored
        // origin is used unchanged.
        if (frame && heading && std::get<2>(*frame)) {
            const model::LayoutPosition& place = *std::get<2>(*frame);
            const layout::Rect usable = manager::display::actual_display_bounds(
                display_info, dock ? std::optional(*dock) : std::nullopt, *config);
            // The place is relative to the row, so it is passed along with the origin. The size is
            // the one the window is heading for, which lets a pending resize count.
            origin = layout::shown_row_origin(origin, {place.x, place.y},
                                              {layout::width_of(*heading), layout::height_of(*heading)}, usable);
        }
    }
    if (animate) {
        model::reposition_entity(commands, in_use, origin);
    } else {
        position.set_if_neq(model::Position{origin.x, origin.y});
        commands.spawn(model::Timeout(kSnapStripTime), model::SnapStripMarker{in_use});
    }

    if (focus_inside) {
        model::ensure_visible_snap(commands, *focused_window, !animate);
    } else if (restores_focus) {
        // The restore marker is queued ahead of the focus request, so it is already in place when
        // the focus change is handled.
        commands.spawn(model::Timeout(kRestoreFocusTime), model::RestoreFocusMarker{*saved.window});
        model::focus_entity(commands, *saved.window, false);
        commands.trigger_targets(model::RaiseFloatingWindows{*saved.window, true}, *saved.window);
    }
}

}  // namespace korvix_engine::workspaces
