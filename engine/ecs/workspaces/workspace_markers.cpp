/*
 * Keeps the markers and numbers of strips consistent and clears away rows and windows that are no
 * longer needed. The two observers form a chain: making a strip active also selects it, and that
 * addition makes the second observer deselect the other rows of its Space. The systems work on
 * what was added since they last ran, except the search for vanished windows, which walks all
 * strips. Changes to markers and entities go through commands, while row numbers are written
 * directly.
 */
#include "engine/ecs/workspaces/workspace_markers.h"

#include <set>

#include "base/spdlog.h"
#include "engine/ecs/model/triggered_events.h"
#include "engine/layout/virtual_rows.h"
#include "engine/platform/event.h"

namespace korvix_engine::workspaces {

void cleanup_active_workspace_marker(ecs::OnAdd<model::ActiveWorkspaceMarker> added,
                                     ecs::Query<Entity, ecs::Maybe<model::ActiveWorkspaceMarker>,
                                                ecs::With<model::LayoutStrip>>
                                         strips,
                                     ecs::Commands commands) {
    const Entity target = added.entity();
    for (auto [strip, active] : strips) {
        if (strip == target) {
            // If the strip was not selected yet, this addition runs cleanup_selected_space_marker,
            // which clears the row selected before. The strip that loses the active marker keeps
            // its selection, so its Space can come back to it.
            commands.entity(strip).try_insert(model::SelectedVirtualMarker{});
        } else if (active != nullptr) {
            // The query is not narrowed to a Space or display, so a marker on another display is
            // removed too.
            commands.entity(strip).try_remove<model::ActiveWorkspaceMarker>();
        }
    }
}

void cleanup_selected_space_marker(ecs::OnAdd<model::SelectedVirtualMarker> added,
                                   ecs::Query<Entity, model::LayoutStrip, ecs::Maybe<model::SelectedVirtualMarker>> strips,
                                   ecs::Commands commands) {
    const Entity target = added.entity();
    auto found = strips.get(target);
    // An entity without a strip has no Space to compare, so nothing is changed.
    if (!found) return;
    // Rows are compared by Space id: selecting row 1 of Space 10 deselects row 0 of Space 10 and
    // leaves the selected row of Space 20 alone.
    const std::uint64_t space = std::get<1>(*found).id;
    for (auto [strip, layout_strip, selected] : strips)
        if (strip != target && selected != nullptr && layout_strip.id == space)
            commands.entity(strip).try_remove<model::SelectedVirtualMarker>();
}

// New strips only tell which Spaces to look at; all rows of those Spaces are then checked, since a
// new row can collide with an old one. Without new strips nothing is examined.
void normalize_workspace_strips(ecs::Query<model::LayoutStrip, ecs::Added<model::LayoutStrip>> added,
                                ecs::Query<Entity, ecs::Mut<model::LayoutStrip>> strips) {
    // A set, so two rows added to one Space lead to one pass over it.
    std::set<std::uint64_t> spaces;
    for (const model::LayoutStrip& strip : added) spaces.insert(strip.id);
    for (const std::uint64_t space : spaces) {
        std::vector<Entity> rows;
        std::vector<std::uint32_t> numbers;
        for (auto [entity, strip] : strips) {
            if (strip.get().id != space) continue;
            // rows and numbers are filled in step: the same index means the same row in both, and
            // the renumbering below relies on it.
            rows.push_back(entity);
            numbers.push_back(strip.get().virtual_index);
        }
        // Each result pairs an index into numbers with the new number. For 2, 2 it gives index 1
        // the number 0; for 0, 0 it gives index 1 the number 1.
        for (const auto& [place, number] : layout::renumber_duplicate_rows(numbers)) {
            spdlog::debug("row {} of workspace {} takes the free number {}", numbers[place], space, number);
            // The entity was read from this same query above and nothing has been removed since,
            // so the lookup is dereferenced unchecked.
            std::get<1>(*strips.get(rows[place]))->virtual_index = number;
        }
    }
}

void reap_empty_workspace_strips(ecs::Query<Entity, model::LayoutStrip, ecs::Added<model::ActiveWorkspaceMarker>> shown,
                                 ecs::Query<Entity, model::LayoutStrip> strips, ecs::Commands commands) {
    auto single = shown.single();
    // Without a newly active row there was no switch. A row that empties later therefore stays
    // until a strip of its Space is next made active.
    if (!single) return;
    const auto& [in_use, in_use_strip] = *single;
    spdlog::debug("cleaning up virtual workspaces on space {}", in_use_strip.id);
    // With rows 0 to 3 in the Space, a window in 2 and row 1 shown, just row 3 is despawned.
    for (auto [row, strip] : strips)
        if (strip.id == in_use_strip.id && row != in_use && strip.virtual_index != 0 && strip.columns().empty())
            commands.entity(row).try_despawn();
}

void reap_vanished_windows(ecs::Query<model::LayoutStrip> strips, ecs::Query<model::Window> windows,
                           ecs::Res<model::WindowManager> window_manager,
                           ecs::ResMut<model::OnScreenWindows> on_screen_list, ecs::Res<ecs::FrameCount> frame,
                           ecs::Commands commands) {
    // Without a window server interface nothing can be asked, so no window is taken for gone.
    if (!window_manager->api) return;
    manager::WindowManagerApi& wm = *window_manager->api;
    // A window on screen is ordered in: one list spares a question per window,
    // so only the windows missing from it are asked about.
    const auto& listed = model::on_screen_window_ids(on_screen_list, *frame, wm);
    auto check = [&](Entity entity) {
        const model::Window* window = windows.get(entity);
        if (window == nullptr || !window->window) return;
        const auto id = (*window)->id();
        // Goes from cheap to costly and stops at the first sign of life: on the list, not ordered
        // out, or still answering. A window that is merely hidden passes the first two tests but
        // still answers, so it stays.
        if (model::lists(listed, id) || !wm.is_window_ordered_out(id) || (*window)->is_valid()) return;
        spdlog::debug("Window {} is unordered; removing it.", id);
        // The strip is not edited here, as it is being walked below; the window's removal is left
        // to whatever handles the event.
        commands.trigger(model::RequeueEvent{
            platform::events::WindowDestroyed{std::int32_t(id), platform::WindowDestroySource::Accessibility}});
    };
    // Windows of tab groups are never taken for gone: the tabs behind the front one are ordered out.
    for (const model::LayoutStrip& strip : strips) {
        for (const layout::StripColumn& column : strip.columns()) {
            switch (column.kind()) {
                case layout::ColumnKind::Single:
                case layout::ColumnKind::Fullscren: check(column.window()); break;
                case layout::ColumnKind::Stack:
                    for (const layout::StackEntry& entry : column.entries())
                        if (!entry.is_tabs()) check(entry.window());
                    break;
                case layout::ColumnKind::Tabs: break;
            }
        }
    }
}

}  // namespace korvix_engine::workspaces
