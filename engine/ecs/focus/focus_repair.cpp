#include "engine/ecs/focus/focus_repair.h"

#include <algorithm>
#include <cstdlib>

#include "base/spdlog.h"
#include "engine/ecs/model/entity_operations.h"
#include "engine/layout/focus_geometry.h"
#include "engine/layout/geometry.h"

namespace korvix_engine::focus {

using namespace model;

namespace focus_repair_detail {

// Two windows of one application that are the same tab group to the user: in one
// tab group of a strip, or sharing one frame as native tabs do.
bool tab_siblings(Entity requested, Entity chosen, ecs::Query<ecs::Mut<LayoutStrip>>& strips,
                  const ecs::Query<Position, Bounds>& frames) {
    for (ecs::Mut<LayoutStrip> strip : strips) {
        auto group = layout::tab_group_of(strip.get().columns(), requested);
        if (group && std::find(group->begin(), group->end(), chosen) != group->end()) return true;
    }
    auto a = frames.get(requested);
    auto b = frames.get(chosen);
    if (!a || !b) return false;
    const auto& [position_a, bounds_a] = *a;
    const auto& [position_b, bounds_b] = *b;
    return layout::same_tab_frame(layout::spanned_rect({position_a.x, position_a.y}, {bounds_a.width, bounds_a.height}),
                                  layout::spanned_rect({position_b.x, position_b.y}, {bounds_b.width, bounds_b.height}));
}

}  // namespace focus_repair_detail

void detect_focus_rejection(RequestedWindows requested, KnownWindows windows, ecs::Query<Application> applications,
                            ecs::Query<Entity, ecs::With<FocusedMarker>> focused,
                            ecs::Query<ecs::Mut<LayoutStrip>> strips, ecs::Query<Position, Bounds> frames,
                            ecs::Commands commands) {
    using namespace focus_repair_detail;
    for (auto [r, window, parent, timeout] : requested) {
        // Judged once: on the frame the time runs out, before the timer takes the pair away.
        if (!timeout.timer.finished() || timeout.expired) continue;
        const Application* application = applications.get(parent.parent);
        if (application == nullptr || !application->application) continue;
        if (!(*application)->is_frontmost()) continue;
        const auto chosen_id = (*application)->focused_window_id();
        if (!chosen_id || *chosen_id == window->id()) continue;

        std::optional<Entity> chosen;
        const ecs::ChildOf* chosen_parent = nullptr;
        for (auto [entity, other, other_parent] : windows) {
            if (other.window && other->id() == *chosen_id) {
                chosen = entity;
                chosen_parent = other_parent;
                break;
            }
        }
        if (!chosen || chosen_parent == nullptr || chosen_parent->parent != parent.parent) continue;
        if (auto now = focused.first(); now && *now != r && *now != *chosen) continue;  // focus moved on

        if (tab_siblings(r, *chosen, strips, frames)) {
            spdlog::debug("focus landed on tab sibling {} of {}; not a rejection.", chosen->to_string(), r.to_string());
            continue;
        }
        spdlog::info("focus rejection detected: requested window {} ({}), app focused window {} ({}) instead; floating {}.",
                     window->id(), r.to_string(), *chosen_id, chosen->to_string(), r.to_string());
        commands.entity(r).try_remove<Timeout, VerifyFocus>();
        commands.entity(r).try_insert(Unmanaged{Unmanaged::Floating});
        for (ecs::Mut<LayoutStrip> strip : strips) {
            if (!strip.get().contains(r)) continue;
            strip->remove_window(r);
        }
        focus_entity(commands, *chosen, false);
    }
}

void fix_window_size_on_focus(FocusedWindowSizes focused, ecs::Query<ModifierDrag> drags,
                              model::DisplayBounds displays, ecs::Local<SizeReadAfterMove> after_move) {
    // The window whose focus was just added (none, against the invariant, with several).
    std::optional<Entity> gained;
    std::size_t added = 0;
    for (auto [w, window, bounds, resizing, moving, marker] : focused)
        if (marker.is_added()) ++added, gained = w;
    if (added != 1) gained.reset();
    // A window focused while a move of the engine's was under way is read once
    // the move has ended; one that lost focus meanwhile is not.
    std::optional<Entity> due = gained;
    if (!due && after_move->window) {
        auto waiting = focused.get(*after_move->window);
        if (!waiting) {
            after_move->window.reset();
            return;
        }
        if (std::get<4>(*waiting) != nullptr) return;  // still on its way
        due = after_move->window;
    }
    if (!due) return;
    if (gained) after_move->window.reset();
    auto [w, window, bounds, resizing, moving, marker] = *focused.get(*due);
    spdlog::debug("fix_window_size_on_focus: focused={}", w.to_string());
    // A resize under way: the size read would be from before it, and the
    // resize's own check reads the window once it has ended.
    if (resizing) {
        after_move->window.reset();
        return;
    }
    // A move under way: a window coming out of its parked corner is sent its
    // size again once it has moved, and read after that.
    if (moving) {
        after_move->window = w;
        return;
    }
    after_move->window.reset();
    // A grab focuses the window it resizes: the drag's size is newer than the system's.
    for (const ModifierDrag& drag : drags)
        if (drag.resizes(w)) return;
    const auto frame = (*window)->update_frame();
    if (!frame) return;
    const Bounds& recorded = bounds.get();
    // Judged where the window stands, which the model may already have moved on from.
    const layout::Size kept =
        model::size_kept_from_readback(displays, frame->min, {std::abs(recorded.width), std::abs(recorded.height)},
                                       {layout::width_of(*frame), layout::height_of(*frame)});
    const Bounds size{kept.width, kept.height};
    if (size == recorded) return;
    spdlog::debug("fixing window {} size!", window->window->id());
    bounds.set_if_neq(size);
}

void recover_lost_focus(ecs::Query<Entity, ecs::With<FocusedMarker>> focused,
                        ecs::Query<LayoutStrip, ecs::With<ActiveWorkspaceMarker>> active, ecs::Commands commands) {
    spdlog::debug("recover_lost_focus");
    if (focused.count() == 1) return;
    const std::size_t active_count = active.count();
    if (active_count != 1) {
        spdlog::error("Unable to get current workspace: {}",
                      active_count == 0 ? "No matching entities" : "Multiple matching entities");
        return;
    }
    auto column = active.first()->first();
    if (!column) return;
    const std::optional<Entity> window = column->head();
    if (!window) return;
    spdlog::error("Lost focus marker, recovering!");
    focus_entity(commands, *window, false);
}

}  // namespace korvix_engine::focus
